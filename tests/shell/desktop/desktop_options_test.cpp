/*
 * Checks how the command line is turned into one request: open the window, show the help or show
 * the version. An argument that is none of the known options gives an error naming it, followed by
 * the usage. The help text is checked for the same options.
 */
#include "shell/desktop/desktop_options.h"

#include <gtest/gtest.h>

namespace tomeliq {
namespace {

TEST(ParseDesktopOptions, ReadsHelpAndVersionAndRefusesTheRest) {
  constexpr char kUsage[] = " (usage: tomeliq [--help] [--version])";
  struct Row {
    // Holds no program name: an empty list opens the window, and the first entry is already read
    // as an option.
    std::vector<std::string> args;
    Result<DesktopRequest> want;
  };
  // The first argument decides and later ones are not looked at: --help before --bogus shows the
  // help, while --bogus before --help is refused. A plain file name or an empty argument counts as
  // an unknown option.
  const Row rows[] = {
      {{}, DesktopRequest::OpenWindow},
      {{"--help"}, DesktopRequest::ShowHelp},
      {{"-h"}, DesktopRequest::ShowHelp},
      {{"--version"}, DesktopRequest::ShowVersion},
      {{"--version", "--help"}, DesktopRequest::ShowVersion},
      {{"--help", "--bogus"}, DesktopRequest::ShowHelp},
      {{"--bogus"}, fail(std::string("unknown option '--bogus'") + kUsage)},
      {{"--bogus", "--help"}, fail(std::string("unknown option '--bogus'") + kUsage)},
      {{"-v"}, fail(std::string("unknown option '-v'") + kUsage)},
      {{"report.txt"}, fail(std::string("unknown option 'report.txt'") + kUsage)},
      {{""}, fail(std::string("unknown option ''") + kUsage)},
  };
  for (const Row& row : rows) {
    Result<DesktopRequest> got = parseDesktopOptions(row.args);
    ASSERT_EQ(got.has_value(), row.want.has_value()) << testing::PrintToString(row.args);
    if (got) {
      EXPECT_EQ(*got, *row.want) << testing::PrintToString(row.args);
    } else {
      EXPECT_EQ(got.error().message, row.want.error().message);
    }
  }
}

TEST(ParseDesktopOptions, HelpNamesEveryOption) {
  const std::string help = desktopHelpText();
  EXPECT_TRUE(help.starts_with("Usage: tomeliq [--help] [--version]\n"));
  for (const char* option : {"--help", "-h", "--version"}) EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tomeliq
