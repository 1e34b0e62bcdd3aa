/*
 * Builds the command line that opens a page in its own Edge window, quoting each part so that it
 * is parsed back unchanged.
 */
#include "shell/windows/edge_command_line.h"

namespace tomeliq {

std::string quoteWindowsArgument(std::string_view argument) {
  // An empty argument needs its quotes too, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  // Length of the current run of backslashes, held back until the next character shows how to
  // write it. Before a quote, one backslash becomes 1 * 2 + 1 = 3; before a letter it stays one;
  // at the end it becomes two.
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only right before a quote.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  // Backslashes before the closing quote would escape it.
  quoted.append(backslashes * 2, '\\');
  quoted.push_back('"');
  return quoted;
}

std::vector<std::string> edgeAppWindowArguments(std::string_view url, std::string_view profileDir) {
  return {
      "--app=" + std::string(url),
      "--user-data-dir=" + std::string(profileDir),
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-sync",
      "--disable-extensions",
  };
}

std::string edgeAppWindowCommandLine(std::string_view edgePath, std::string_view url, std::string_view profileDir) {
  std::string line = quoteWindowsArgument(edgePath);
  for (const std::string& argument : edgeAppWindowArguments(url, profileDir)) {
    line.push_back(' ');
    line += quoteWindowsArgument(argument);
  }
  return line;
}

}  // namespace tomeliq
