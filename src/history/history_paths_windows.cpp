#ifdef _WIN32

#include <cstdlib>
#include <string>

#include "history/history_paths.h"
#include "util/paths.h"
#include "util/wide_text.h"

namespace tomeliq {

Result<std::string> historyDatabasePath() {
  // The narrow environment is in the ANSI code page; paths are carried as UTF-8.
  const wchar_t* value = _wgetenv(L"LOCALAPPDATA");
  const std::string localAppData = value == nullptr ? std::string() : toUtf8(value);
  if (localAppData.empty()) return fail("%LOCALAPPDATA% is not defined");
  return joinPath(localAppData, "Brivane", "history.sqlite3");
}

}  // namespace tomeliq

#endif  // _WIN32
