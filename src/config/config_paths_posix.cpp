#include "config/config_paths.h"
#include "util/paths.h"
#include "util/xdg_dirs.h"

namespace tomeliq {

Result<std::string> configFilePath() {
  const auto base = xdgBaseDir("XDG_CONFIG_HOME", ".config");
  if (!base) return std::unexpected(base.error());
  return joinPath(*base, "Brivane", "config.json");
}

std::string defaultDataDir() {
  const std::string_view home = homeDir();
  if (home.empty()) return "DailyReport";
  return joinPath(home, "Documents", "DailyReport");
}

}  // namespace tomeliq
