/*
 * Checks the quoting of single arguments and the complete command line for Edge by comparing text;
 * no process is started.
 */
#include "shell/windows/edge_command_line.h"

#include <gtest/gtest.h>

namespace tomeliq {
namespace {

TEST(QuoteWindowsArgument, ReadsBackAsOneArgument) {
  struct Row {
    const char* argument;
    const char* quoted;
  };
  // Quotes are added only for an empty argument, a space, a tab or a quote. Without them the empty
  // argument would vanish from the command line. Two backslashes before a quote become 2 * 2 + 1 =
  // 5: four are read back as two, and the fifth escapes the quote.
  const Row rows[] = {
      {"--no-first-run", "--no-first-run"},
      {"C:\\Program Files\\Edge\\msedge.exe", "\"C:\\Program Files\\Edge\\msedge.exe\""},
      {"", "\"\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\a b\\", "\"C:\\a b\\\\\""},            // a trailing backslash is doubled before the quote
      {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},          // backslashes before a quote are doubled, plus one
      {"C:\\plain\\path", "C:\\plain\\path"},      // backslashes elsewhere stay as they are
      {"日報 フォルダ", "\"日報 フォルダ\""},
  };
  for (const Row& row : rows) EXPECT_EQ(quoteWindowsArgument(row.argument), row.quoted) << row.argument;
}

TEST(EdgeAppWindowCommandLine, OpensTheAppOnItsOwnPlainProfile) {
  const std::string url = "http://127.0.0.1:49152/#token=" + std::string(64, 'a');
  const std::string profile = "C:\\Users\\山田 太郎\\AppData\\Local\\Brivane\\Window";
  // The profile's space puts the whole --user-data-dir argument in quotes, name included, while
  // --app has nothing to quote.
  EXPECT_EQ(edgeAppWindowCommandLine("C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", url, profile),
            "\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" --app=" + url +
                " \"--user-data-dir=C:\\Users\\山田 太郎\\AppData\\Local\\Brivane\\Window\""
                " --no-first-run --no-default-browser-check --disable-sync --disable-extensions");
}

}  // namespace
}  // namespace tomeliq
