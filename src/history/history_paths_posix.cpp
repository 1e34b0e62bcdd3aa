#include <cstdlib>
#include <string_view>

#include "history/history_paths.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

Result<std::string> historyDatabasePath() {
  const std::string_view xdg = environment("XDG_DATA_HOME");
  if (xdg.starts_with('/')) return joinPath(xdg, "Brivane", "history.sqlite3");
  const std::string_view home = environment("HOME");
  if (home.empty()) return fail("neither $XDG_DATA_HOME nor $HOME is set");
  return joinPath(joinPath(home, ".local", "share"), "Brivane", "history.sqlite3");
}

}  // namespace tomeliq
