/*
 * Turns the command line into LaunchOptions in one pass from left to right, and holds the usage
 * and help texts. The first argument that can't be read ends the pass with an error, whose message
 * main prints. Port numbers go through parsePort in both of their spellings.
 */
#include "shell/web/launch_options.h"

#include <string_view>

namespace tomeliq {
namespace {

// Takes decimal digits only, so a sign or a space fails. The limit of five characters keeps the
// sum at 99999 or less, which fits an int, before the range check: "65535" passes, "65536" fails,
// and "00080" reads as 80.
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

std::string launchUsage(std::string_view program) {
  return std::string(program) + " [--port N] [--no-open] [--help] [--version]";
}

Result<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string_view program) {
  LaunchOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Help and version return at once: arguments after them are not looked at, while a bad one
    // before them has already failed.
    if (arg == "--help" || arg == "-h") {
      options.showHelp = true;
      return options;
    } else if (arg == "--version") {
      options.showVersion = true;
      return options;
    } else if (arg == "--no-open") {
      options.openBrowser = false;
    } else if (arg == "--port") {
      if (i + 1 == args.size()) return fail("--port needs a number");
      // Steps past the number so the loop doesn't read it as an option. Whatever follows is taken
      // as the number, so "--port --no-open" fails as an invalid port.
      Result<int> port = parsePort(args[++i]);
      if (!port) return std::unexpected(port.error());
      options.port = *port;
    } else if (arg.starts_with("--port=")) {
      // 7 is the length of "--port="; with nothing after it, parsePort gets an empty text and
      // fails.
      Result<int> port = parsePort(arg.substr(7));
      if (!port) return std::unexpected(port.error());
      options.port = *port;
    } else {
      return fail("unknown option '" + std::string(arg) + "' (usage: " + launchUsage(program) + ")");
    }
  }
  return options;
}

std::string webHelpText() {
  return "Usage: " + launchUsage("tomeliq-web") +
         "\n"
         "Tomeliq in the browser: serves the editor's page on 127.0.0.1 only and prints the address\n"
         "to open, with a token that is new at every start, then opens it in the default browser.\n"
         "\n"
         "  --port N    listen on port N (0 to 65535; 0, the default: any free port)\n"
         "  --no-open   leave the browser closed; open the printed address by hand\n"
         "  -h, --help  show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "Stops on Ctrl+C or SIGTERM. The settings, shared with the desktop window, are kept in\n"
         "$XDG_CONFIG_HOME/Brivane/config.json. See also tomeliq(1).\n";
}

}  // namespace tomeliq
