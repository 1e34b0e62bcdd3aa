#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// The per-user base folder of the XDG variable `variable` (XDG_CONFIG_HOME, XDG_DATA_HOME):
// its value when it is an absolute path, else $HOME joined with `underHome` (".config",
// ".local/share"); an error naming both when neither is set. POSIX only.
[[nodiscard]] Result<std::string> xdgBaseDir(const char* variable, std::string_view underHome);

// $HOME, or the empty text when it is not set.
[[nodiscard]] std::string_view homeDir();

}  // namespace tomeliq
