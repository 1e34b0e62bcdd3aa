#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/desktop/window_settings.h"
#include "util/error.h"

namespace tomeliq {

class App;

// Lets a measurement drive a running window from its UI thread.
class ShellControl {
 public:
  virtual ~ShellControl() = default;
  // Runs an async function body in the page; `done` gets its JSON-encoded result.
  virtual void runScript(const std::string& body, std::function<void(Result<std::string>)> done) = 0;
  // Closes the window as the user would.
  virtual void requestClose() = 0;
};

struct DesktopShellOptions {
  // WebKit's accelerated compositing; off unless measured worthwhile for this page.
  bool hardwareAcceleration = false;
  // Where the page's print requests go as a PDF file with no print dialog (for tests); empty:
  // GTK's print dialog.
  std::string printToFile;
  // Called on the UI thread after each answer has gone back to the page.
  std::function<void(std::string_view method, ShellControl& control)> onCallAnswered;
};

enum class ShellEnd {
  Clean,               // every call had ended
  CallsStillRunning,   // a call outlived the wait; the process must not unwind under it
  HandedOver,          // this user's window was already open and has been brought to the front
};

// Opens the window on the embedded page with `app` bound to it, and returns once the window
// has closed, or at once when this user's window is already open (HandedOver): after the page's
// before-close functions settled and running calls ended, each waited for at most five seconds.
// SIGTERM, SIGHUP and SIGINT close the window the same way within about two seconds; a second
// one while closing ends it at once. Fails when the window cannot be shown at all (no display)
// or the web view gives up; the error's text is what main prints.
[[nodiscard]] Result<ShellEnd> runDesktopShell(const std::shared_ptr<App>& app, const WindowSettings& settings,
                                     const DesktopShellOptions& options = {});

}  // namespace tomeliq
