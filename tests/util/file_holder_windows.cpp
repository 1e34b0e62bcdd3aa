// Holds a file open the way a virus scanner or a sync client does, reading and writing shared
// but not deletion, for a while:   file_holder.exe <path> <milliseconds>
// Prints "held" once the file is open, so the test knows when its save meets the holder.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) return 2;
  const HANDLE h = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::stoul(argv[2])));
  CloseHandle(h);
  return 0;
}
