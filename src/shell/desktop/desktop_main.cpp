// The desktop program: one window on the embedded page, with the App bound to it.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "shell/desktop/desktop_shell.h"

int main() {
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
