/*
 * Checks how a folder is quoted into a command line for explorer.exe. A row is tested in two ways:
 * against the exact text, and by splitting that text again under the Windows argument rules, which
 * must give back the program name and the unchanged folder. The second check shows that a quote or
 * blank inside the folder cannot start another argument.
 */
#include "desktop/open_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tomeliq {
namespace {

// Splits a command line the way the C runtime and CommandLineToArgvW do, so a test can
// check that the folder comes back as exactly one argument.
std::vector<std::string> splitWindowsCommandLine(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    // A blank ends the argument only outside quotes.
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        std::size_t count = 0;
        while (i < n && line[i] == '\\') {
          ++count;
          ++i;
        }
        // Backslashes are special only before a quote. Three and a quote, as in the "& calc" row,
        // give one backslash and a literal quote; two and a quote give one backslash and leave the
        // quote to open or close the quoting.
        if (i < n && line[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(count, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        arg.push_back(line[i++]);
      }
    }
    args.push_back(arg);
  }
  return args;
}

TEST(ExplorerCommandLine, QuotesTheFolderAsOneArgument) {
  struct Row {
    std::string folder;
    std::string expected;
  };
  const Row rows[] = {
      {R"(C:\Users\a\Documents\DailyReport)", R"(explorer.exe "C:\Users\a\Documents\DailyReport")"},
      {R"(C:\My Reports\日報)", R"(explorer.exe "C:\My Reports\日報")"},
      {R"(C:\)", R"(explorer.exe "C:\\")"},
      {R"(C:\a\)", R"(explorer.exe "C:\a\\")"},
      {R"(\\server\share\reports)", R"(explorer.exe "\\server\share\reports")"},
      {R"(C:\a" /select,C:\b)", R"(explorer.exe "C:\a\" /select,C:\b")"},
      {R"(C:\a\" & calc)", R"(explorer.exe "C:\a\\\" & calc")"},
      {R"(C:\a & calc.exe)", R"(explorer.exe "C:\a & calc.exe")"},
      {"C:\\tab\there", "explorer.exe \"C:\\tab\there\""},
  };
  for (const Row& row : rows) {
    const std::string line = explorerCommandLine(row.folder);
    EXPECT_EQ(line, row.expected) << "folder: " << row.folder;
    EXPECT_EQ(splitWindowsCommandLine(line), (std::vector<std::string>{"explorer.exe", row.folder}))
        << "folder: " << row.folder;
  }
}

}  // namespace
}  // namespace tomeliq
