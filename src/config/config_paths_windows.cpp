#ifdef _WIN32

#include <cstdlib>
#include <string>

#include "config/config_paths.h"
#include "util/paths.h"
#include "util/wide_text.h"

namespace tomeliq {

namespace {

// The narrow environment is in the ANSI code page; paths are carried as UTF-8.
std::string environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::string() : toUtf8(value);
}

}  // namespace

Result<std::string> configFilePath() {
  const std::string appData = environment(L"AppData");
  if (appData.empty()) return fail("%AppData% is not defined");
  return joinPath(appData, "Brivane", "config.json");
}

std::string defaultDataDir() {
  const std::string home = environment(L"USERPROFILE");
  if (home.empty()) return "DailyReport";
  return joinPath(home, "Documents", "DailyReport");
}

}  // namespace tomeliq

#endif  // _WIN32
