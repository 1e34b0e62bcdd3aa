/*
 * Turns the command line into one request, or an error that carries the usage line, and builds the
 * help text from that same line.
 */
#include "shell/desktop/desktop_options.h"

#include <string_view>

namespace tomeliq {
namespace {

constexpr std::string_view kUsage = "tomeliq [--help] [--version]";

}  // namespace

Result<DesktopRequest> parseDesktopOptions(const std::vector<std::string>& args) {
  // Each branch returns, so only the first argument counts: "--version --bogus" shows the version,
  // "--bogus --help" fails, and only an empty list gets past the loop.
  for (std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") return DesktopRequest::ShowHelp;
    if (arg == "--version") return DesktopRequest::ShowVersion;
    return fail("unknown option '" + std::string(arg) + "' (usage: " + std::string(kUsage) + ")");
  }
  return DesktopRequest::OpenWindow;
}

std::string desktopHelpText() {
  return "Usage: " + std::string(kUsage) +
         "\n"
         "Tomeliq: daily and monthly work reports (日報, 月報), one plain-text or Markdown file each,\n"
         "in the data folder chosen in the settings.\n"
         "\n"
         "Opens the window. When the window is already open for this user, brings it to the front\n"
         "instead and exits.\n"
         "\n"
         "  -h, --help  show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "The settings are kept in $XDG_CONFIG_HOME/Brivane/config.json. See also tomeliq-web(1).\n";
}

}  // namespace tomeliq
