// The app's own window (the same shell and page as build/tomeliq) at a chosen size, for tests
// that need to ask the page something WebKitGTK alone can answer, such as where it drew what.
// Once the page has listed the months (today's report is open), it runs the body of an async
// function read from SCRIPT_FILE in the page and prints "probe <JSON result>" or
// "probe_failed <message>" on standard output; then it idles until the window is closed.
// Usage: page_probe WIDTH HEIGHT SCRIPT_FILE
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "shell/desktop/desktop_shell.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: page_probe WIDTH HEIGHT SCRIPT_FILE\n");
    return 2;
  }
  tomeliq::WindowSettings settings;
  settings.width = std::atoi(argv[1]);
  settings.height = std::atoi(argv[2]);
  std::ifstream file(argv[3]);
  std::stringstream script;
  script << file.rdbuf();
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[3]);
    return 2;
  }
  const std::string body = script.str();

  bool asked = false;
  tomeliq::DesktopShellOptions options;
  options.onCallAnswered = [&](std::string_view method, tomeliq::ShellControl& control) {
    if (asked || method != "ListMonths") return;
    asked = true;
    control.runScript(body, [](tomeliq::Result<std::string> result) {
      if (result) std::printf("probe %s\n", result->c_str());
      else std::printf("probe_failed %s\n", result.error().message.c_str());
      std::fflush(stdout);
    });
  };

  std::shared_ptr<tomeliq::App> app = tomeliq::NewApp();
  auto end = tomeliq::runDesktopShell(app, settings, options);
  if (!end) {
    std::fprintf(stderr, "Error: %s\n", end.error().message.c_str());
    return 1;
  }
  return 0;
}
