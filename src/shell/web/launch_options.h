#pragma once

#include <string>
#include <vector>

#include "util/error.h"

namespace tomeliq {

// How tomeliq-web was asked to start.
struct LaunchOptions {
  int port = 0;  // 0: any free port
  bool openBrowser = true;
};

// Reads `--port N` (also `--port=N`, N from 0 to 65535) and `--no-open`; anything else fails
// with a message naming it.
[[nodiscard]] Result<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args);

}  // namespace tomeliq
