#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace tomeliq {

// How tomeliq-web was asked to start.
struct LaunchOptions {
  int port = 0;  // 0: any free port
  bool openBrowser = true;
  bool showHelp = false;     // print the help and exit
  bool showVersion = false;  // print the version and exit
};

// Reads `--port N` (also `--port=N`, N from 0 to 65535), `--no-open`, `--help` (also `-h`) and
// `--version`; anything else fails with a message naming it and the usage of `program`.
[[nodiscard]] Result<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args,
                                                       std::string_view program = "tomeliq-web");

// The usage line of `program` for these options.
[[nodiscard]] std::string launchUsage(std::string_view program);

// What `tomeliq-web --help` prints.
[[nodiscard]] std::string webHelpText();

}  // namespace tomeliq
