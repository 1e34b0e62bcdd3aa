// The desktop program: one window on the embedded page, with the App bound to it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "shell/desktop/desktop_options.h"
#include "shell/desktop/desktop_shell.h"
#include "shell/program_version.h"
#include "util/page_memory.h"

int main(int argc, char** argv) {
  auto request = tomeliq::parseDesktopOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!request) {
    std::fprintf(stderr, "Error: %s\n", request.error().message.c_str());
    return 2;  // a usage error, as getopt-style programs report it
  }
  if (*request == tomeliq::DesktopRequest::ShowHelp) {
    std::fputs(tomeliq::desktopHelpText().c_str(), stdout);
    return 0;
  }
  if (*request == tomeliq::DesktopRequest::ShowVersion) {
    std::printf("tomeliq %s\n", tomeliq::kProgramVersion);
    return 0;
  }

  tomeliq::returnLargeBlocksToTheSystem();
  std::shared_ptr<tomeliq::App> app = tomeliq::NewApp();
  auto end = tomeliq::runDesktopShell(app, tomeliq::WindowSettings{});
  if (!end) {
    std::fprintf(stderr, "Error: %s\n", end.error().message.c_str());
    return 1;
  }
  if (*end == tomeliq::ShellEnd::CallsStillRunning) {
    // A call stuck past the wait still uses the App; unwinding under it would be worse
    // than leaving now.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}
