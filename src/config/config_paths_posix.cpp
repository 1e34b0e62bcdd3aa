#include <cstdlib>
#include <string_view>

#include "config/config_paths.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

Result<std::string> configFilePath() {
  const std::string_view xdg = environment("XDG_CONFIG_HOME");
  if (xdg.starts_with('/')) return joinPath(xdg, "Brivane", "config.json");
  const std::string_view home = environment("HOME");
  if (home.empty()) return fail("neither $XDG_CONFIG_HOME nor $HOME is set");
  return joinPath(joinPath(home, ".config"), "Brivane", "config.json");
}

std::string defaultDataDir() {
  const std::string_view home = environment("HOME");
  if (home.empty()) return "DailyReport";
  return joinPath(home, "Documents", "DailyReport");
}

}  // namespace tomeliq
