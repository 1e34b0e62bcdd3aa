// The writer that the history's kill test starts and kills on Windows, where there is no fork:
//   history_snapshot_writer.exe <data folder> <history file> <first round>
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "snapshot_writer.h"
#include "util/wide_text.h"

int main() {
  // The narrow arguments are in the ANSI code page; the paths are carried as UTF-8.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 4) return 1;
  tomeliq::testing::saveRoundsUntilKilled(tomeliq::toUtf8(argv[1]), tomeliq::toUtf8(argv[2]),
                                          std::stoi(tomeliq::toUtf8(argv[3])));
}
