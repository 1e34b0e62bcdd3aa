#include <windows.h>

#include "desktop/open_folder.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

Error startError(const std::string& folder, DWORD code) {
  return Error{"explorer.exe " + folder + ": " + windowsErrorText(code)};
}

}  // namespace

Result<std::string> explorerCommandLineForFolder(const std::string& folder) {
  const std::wstring wide = toWide(folder);
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return std::unexpected(startError(folder, GetLastError()));
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::unexpected(startError(folder, GetLastError()));
  full.resize(length);
  // "C:\Reports\" and "C:\Reports" are one folder; only a drive root keeps its backslash.
  while (full.size() > 1 && full.back() == L'\\' && full[full.size() - 2] != L':' && full[full.size() - 2] != L'\\') {
    full.pop_back();
  }
  return explorerCommandLine(toUtf8(full));
}

Status openFolderInOS(const std::string& folder) {
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::wstring commandLine = toWide(TRY(explorerCommandLineForFolder(folder)));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return std::unexpected(startError(folder, GetLastError()));
  }
  // Not waited for: the file manager lives on its own.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

}  // namespace tomeliq
