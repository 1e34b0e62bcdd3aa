#ifdef _WIN32

#include <cstdlib>

#include "util/local_app_data.h"
#include "util/wide_text.h"

namespace tomeliq {

Result<std::string> localAppDataDir() {
  // The narrow environment is in the ANSI code page; paths are carried as UTF-8.
  const wchar_t* value = _wgetenv(L"LOCALAPPDATA");
  const std::string localAppData = value == nullptr ? std::string() : toUtf8(value);
  if (localAppData.empty()) return fail("%LOCALAPPDATA% is not defined");
  return localAppData;
}

}  // namespace tomeliq

#endif  // _WIN32
