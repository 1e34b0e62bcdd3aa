// A stand-in for msedge.exe: records the arguments it was started with, as Windows parses
// them, one per line in UTF-8, in the file named by TOMELIQ_FAKE_EDGE_LOG.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "util/wide_text.h"

int main() {
  wchar_t logPath[MAX_PATH];
  if (GetEnvironmentVariableW(L"TOMELIQ_FAKE_EDGE_LOG", logPath, MAX_PATH) == 0) return 2;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return 3;
  std::string text;
  for (int i = 0; i < count; ++i) text += tomeliq::toUtf8(arguments[i]) + "\n";
  LocalFree(arguments);
  FILE* log = _wfopen(logPath, L"wb");
  if (log == nullptr) return 4;
  std::fwrite(text.data(), 1, text.size(), log);
  std::fclose(log);
  return 0;
}
