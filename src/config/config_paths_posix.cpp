/*
 * Joins fixed names onto the user's base folders; a failed XDG lookup is returned as the error, a
 * missing home is not.
 */
#include "config/config_paths.h"
#include "util/paths.h"
#include "util/xdg_dirs.h"

namespace tomeliq {

Result<std::string> configFilePath() {
  return joinPath(TRY(xdgBaseDir("XDG_CONFIG_HOME", ".config")), "Brivane", "config.json");
}

std::string defaultDataDir() {
  const std::string_view home = homeDir();
  if (home.empty()) return "DailyReport";
  return joinPath(home, "Documents", "DailyReport");
}

}  // namespace tomeliq
