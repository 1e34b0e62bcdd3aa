/*
 * Runs argument lists, without the program's name, through parseLaunchOptions and checks the
 * options or the error message it returns. Arguments are read from left to right: a later port
 * replaces an earlier one, help or version ends the reading, and an unknown argument met before
 * that fails the whole parse.
 */
#include "shell/web/launch_options.h"

#include <gtest/gtest.h>

namespace tomeliq {
namespace {

TEST(ParseLaunchOptions, ReadsPortAndNoOpen) {
  struct Row {
    std::vector<std::string> args;
    int port;
    bool openBrowser;
  };
  // Port 0 is both the default and a value that can be asked for, so the port alone does not tell
  // the two apart.
  const Row rows[] = {
      {{}, 0, true},
      {{"--no-open"}, 0, false},
      {{"--port", "8080"}, 8080, true},
      {{"--port=8080", "--no-open"}, 8080, false},
      {{"--no-open", "--port", "0"}, 0, false},
      {{"--port", "65535"}, 65535, true},
      {{"--port", "1", "--port", "2"}, 2, true},
  };
  for (const Row& row : rows) {
    Result<LaunchOptions> options = parseLaunchOptions(row.args);
    ASSERT_TRUE(options.has_value()) << testing::PrintToString(row.args) << ": " << options.error().message;
    EXPECT_EQ(options->port, row.port) << testing::PrintToString(row.args);
    EXPECT_EQ(options->openBrowser, row.openBrowser) << testing::PrintToString(row.args);
  }
}

TEST(ParseLaunchOptions, HelpAndVersionStopTheReading) {
  struct Row {
    std::vector<std::string> args;
    bool help;
    bool version;
  };
  // What follows the first of these options is not looked at: "--bogus" after "--version" is no
  // error, and "--version" after "--help" leaves showVersion false.
  const Row rows[] = {
      {{"--help"}, true, false},
      {{"-h"}, true, false},
      {{"--version"}, false, true},
      {{"--no-open", "--version"}, false, true},
      {{"--version", "--bogus"}, false, true},
      {{"--help", "--version"}, true, false},
  };
  for (const Row& row : rows) {
    Result<LaunchOptions> options = parseLaunchOptions(row.args);
    ASSERT_TRUE(options.has_value()) << testing::PrintToString(row.args) << ": " << options.error().message;
    EXPECT_EQ(options->showHelp, row.help) << testing::PrintToString(row.args);
    EXPECT_EQ(options->showVersion, row.version) << testing::PrintToString(row.args);
  }
  EXPECT_FALSE(parseLaunchOptions({"--port", "1"})->showHelp);
}

TEST(ParseLaunchOptions, RefusesWhatItDoesNotKnow) {
  struct Row {
    std::vector<std::string> args;
    // Compared in full, so a change to the usage text has to be made in these rows too.
    std::string message;
  };
  // A missing value and an empty one are told apart: "--port" at the end needs a number, while
  // "--port=" is the invalid port ''. 65536 is one past the largest port, and 9999999999, too
  // large for a 32-bit int, is refused rather than wrapped.
  const Row rows[] = {
      {{"--port"}, "--port needs a number"},
      {{"--port", "65536"}, "invalid port '65536'"},
      {{"--port", "-1"}, "invalid port '-1'"},
      {{"--port", "80a"}, "invalid port '80a'"},
      {{"--port", ""}, "invalid port ''"},
      {{"--port="}, "invalid port ''"},
      {{"--port", "9999999999"}, "invalid port '9999999999'"},
      {{"--open"}, "unknown option '--open' (usage: tomeliq-web [--port N] [--no-open] [--help] [--version])"},
      {{"8080"}, "unknown option '8080' (usage: tomeliq-web [--port N] [--no-open] [--help] [--version])"},
      {{"--no-open", "--versions"},
       "unknown option '--versions' (usage: tomeliq-web [--port N] [--no-open] [--help] [--version])"},
  };
  for (const Row& row : rows) {
    Result<LaunchOptions> options = parseLaunchOptions(row.args);
    ASSERT_FALSE(options.has_value()) << testing::PrintToString(row.args);
    EXPECT_EQ(options.error().message, row.message);
  }
}

}  // namespace
}  // namespace tomeliq
