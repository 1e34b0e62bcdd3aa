#include "shell/web/launch_options.h"

#include <string_view>

namespace tomeliq {
namespace {

Result<int> parsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return fail("invalid port '" + std::string(text) + "'");
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return fail("invalid port '" + std::string(text) + "'");
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return fail("invalid port '" + std::string(text) + "'");
  return value;
}

}  // namespace

Result<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args) {
  LaunchOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--no-open") {
      options.openBrowser = false;
    } else if (arg == "--port") {
      if (i + 1 == args.size()) return fail("--port needs a number");
      Result<int> port = parsePort(args[++i]);
      if (!port) return std::unexpected(port.error());
      options.port = *port;
    } else if (arg.starts_with("--port=")) {
      Result<int> port = parsePort(arg.substr(7));
      if (!port) return std::unexpected(port.error());
      options.port = *port;
    } else {
      return fail("unknown option '" + std::string(arg) + "' (usage: tomeliq-web [--port N] [--no-open])");
    }
  }
  return options;
}

}  // namespace tomeliq
