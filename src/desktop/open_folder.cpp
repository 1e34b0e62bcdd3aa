#include "desktop/open_folder.h"

namespace tomeliq {

std::string explorerCommandLine(std::string_view absoluteFolder) {
  std::string line = "explorer.exe \"";
  std::size_t backslashes = 0;
  for (char c : absoluteFolder) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only right before a quote.
    if (c == '"') {
      line.append(backslashes * 2 + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line.push_back(c);
  }
  // Backslashes before the closing quote would escape it.
  line.append(backslashes * 2, '\\');
  line.push_back('"');
  return line;
}

}  // namespace tomeliq
