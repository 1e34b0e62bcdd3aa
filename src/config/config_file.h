#pragma once

#include <string>

#include "config/app_config.h"
#include "util/error.h"

namespace tomeliq {

struct LoadedConfig {
  AppConfig config;  // always usable: the defaults whenever the file gives nothing
  Status status;     // why the defaults were used for a file that exists; ok otherwise
};

// The settings in the file at `path`, normalized. A missing file (or the empty path) gives the
// defaults without error; an unreadable or rejected file gives fresh defaults and the reason.
// Never writes.
[[nodiscard]] LoadedConfig loadConfigFrom(const std::string& path);

// Normalizes `settings`, creates the folder of `path` and replaces the file atomically, so a
// failed write leaves the previous file whole. Gives the normalized settings as written.
[[nodiscard]] Result<AppConfig> saveConfigTo(const std::string& path, const AppConfig& settings);

}  // namespace tomeliq
