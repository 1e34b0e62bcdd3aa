// tomeliq.exe: the page and the application on the user's Windows desktop, served on loopback
// and shown in an app window of Microsoft Edge (or the default browser without it).

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "config/config_paths.h"
#include "shell/program_version.h"
#include "shell/web/bridge_script.h"
#include "shell/web/event_stream.h"
#include "shell/web/launch_options.h"
#include "shell/bridge/session_token.h"
#include "shell/web/web_server.h"
#include "shell/windows/address_window.h"
#include "shell/windows/app_window.h"
#include "shell/windows/program_output.h"
#include "shell/windows/single_instance.h"
#include "shell/windows/window_life.h"
#include "shell/windows/windows_shell_context.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

constexpr char kProgram[] = "tomeliq.exe";
constexpr UINT kServedMessage = WM_APP + 2;  // the server's run() has returned
constexpr UINT_PTR kLookTimer = 1;           // how the app window is doing
constexpr UINT_PTR kStopTimer = 2;           // stop() again until run() has returned
constexpr UINT kLookEveryMs = 250;
constexpr DWORD kEndSessionWaitMs = 5000;
// At the session's end the pages get this long to send their last saves, and are done once no
// call has run for the quiet time.
constexpr auto kPagesSaveWait = std::chrono::milliseconds(2000);
constexpr auto kPagesQuietTime = std::chrono::milliseconds(500);

std::string helpText() {
  return "Usage: " + launchUsage(kProgram) +
         "\n"
         "Tomeliq on Windows: serves the editor's page on 127.0.0.1 only, with a token that is new at\n"
         "every start, and opens it in an app window of Microsoft Edge (without Edge, in the default\n"
         "browser). Ends when that window is closed. A second start brings the window forward.\n"
         "\n"
         "  --port N    listen on port N (0 to 65535; 0, the default: any free port)\n"
         "  --no-open   open no window, print the address to open by hand, and run until\n"
         "              ended with --quit\n"
         "  --quit      ask the running Tomeliq to end, as closing its window would, and exit\n"
         "  -h, --help  show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "The settings are kept in %AppData%\\Brivane\\config.json, the app window's browser profile\n"
         "in %LocalAppData%\\Brivane\\Window.\n";
}

// Help and version go where a command prompt can read them, and to a box when started otherwise.
int say(const std::string& text) {
  if (standardOutputConnected()) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  } else {
    tellUser(text, false);
  }
  return 0;
}

// Status 2 for a bad command line, as getopt-style programs give; 1 for a start that failed.
enum class StartFailure { usage = 2, other = 1 };

// From a command prompt (or with stderr redirected) one line there; otherwise a box.
int failStart(const std::string& message, StartFailure kind = StartFailure::other) {
  if (standardErrorConnected()) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    std::fflush(stderr);
  } else {
    tellUser(message, true);
  }
  return static_cast<int>(kind);
}

// Without blocking the control window, which must go on answering while the box is open.
void tellUserAside(std::string text) {
  std::thread([text = std::move(text)] { tellUser(text, false); }).detach();
}

std::vector<std::string> commandLineArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; arguments != nullptr && i < count; ++i) args.push_back(toUtf8(arguments[i]));
  LocalFree(arguments);
  return args;
}

// What the control window works on, on the main thread only.
struct Program {
  WebServer& server;
  WindowsShellContext& shell;
  std::string url;
  HINSTANCE instance;
  HWND control;
  bool watchWindow;  // false with --no-open or our own window: only a close request ends it
  WindowLife life{WindowLife::Clock::now()};
  HANDLE browser = nullptr;  // the Edge process started last, if any
  bool stopping = false;
  HANDLE served = nullptr;  // set once run() has returned
  std::optional<std::chrono::steady_clock::time_point> pagesAskedToSave;
  std::unique_ptr<AddressWindow> addressWindow;  // shown when the Edge window cannot be had

  bool browserRunning() const { return browser != nullptr && WaitForSingleObject(browser, 0) == WAIT_TIMEOUT; }

  void openWindow() {
    if (addressWindow) {
      addressWindow->bringForward();
      return;
    }
    Result<std::string> profile = appWindowProfileDir();
    if (!profile) {
      showAddress(profile.error().message);
      return;
    }
    Result<AppWindowStart> started = startAppWindow(url, *profile);
    if (!started) {
      showAddress(started.error().message);
      return;
    }
    if (browser != nullptr) CloseHandle(browser);
    browser = started->edgeProcess;
    if (!started->message.empty()) showAddress(started->message);
  }

  // No Edge window: ours, with the address, until the user closes it; then the program ends.
  void showAddress(const std::string& why) {
    const std::string message = why + "\n開かないときは、次のアドレスをブラウザーで開いてください。";
    Result<std::unique_ptr<AddressWindow>> shown =
        AddressWindow::show(instance, message, url, [this] { stop(control); });
    if (!shown) {
      tellUserAside(why);
      return;
    }
    addressWindow = std::move(*shown);
    watchWindow = false;
  }

  // The session is ending: the pages save what waits, as on a close of their window.
  void askPagesToSave() {
    if (pagesAskedToSave || stopping) return;
    pagesAskedToSave = std::chrono::steady_clock::now();
    server.events().publish(kPagesClosingEvent, "{}");
  }

  // Until the pages' saves have been answered: no call for the quiet time, within the wait.
  void waitForPagesToSave() {
    askPagesToSave();
    if (!pagesAskedToSave) return;
    const auto deadline = *pagesAskedToSave + kPagesSaveWait;
    for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
      const WebServer::CallActivity activity = server.callActivity();
      const auto since = std::max(*pagesAskedToSave, activity.lastChange);
      if (activity.running == 0 && now - since >= kPagesQuietTime) return;
      Sleep(20);
    }
  }

  void stop(HWND control) {
    if (stopping) return;
    stopping = true;
    shell.cancelChoosers();
    server.stop();
    // stop() before run() listens may be missed: asked again until run() has returned.
    SetTimer(control, kStopTimer, 20, nullptr);
  }
};

LRESULT CALLBACK controlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* program = reinterpret_cast<Program*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (program == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case kReopenMessage:
      if (!program->stopping && !bringAppWindowForward()) {
        program->openWindow();
        program->life.reopened(WindowLife::Clock::now());
      }
      return 1;
    case WM_TIMER:
      if (wParam == kLookTimer && program->watchWindow && !program->stopping &&
          program->life.shouldEnd(WindowLife::Clock::now(), program->server.events().openStreams(),
                                  program->browserRunning())) {
        program->stop(window);
      } else if (wParam == kStopTimer) {
        // A call may have reached its chooser only now.
        program->shell.cancelChoosers();
        program->server.stop();
      }
      return 0;
    case WM_CLOSE:
      program->stop(window);
      return 0;
    case WM_QUERYENDSESSION:
      // Asked early, so the pages' saves are on their way while other programs are asked.
      program->askPagesToSave();
      return TRUE;
    case WM_ENDSESSION:
      // The process goes once this returns: the pages' last saves and the calls that run get
      // their moment first.
      if (wParam) {
        program->waitForPagesToSave();
        program->stop(window);
        WaitForSingleObject(program->served, kEndSessionWaitMs);
      } else {
        program->pagesAskedToSave.reset();  // the end was called off: a later one asks again
      }
      return 0;
    case kServedMessage:
      KillTimer(window, kStopTimer);
      KillTimer(window, kLookTimer);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

Result<HWND> makeControlWindow(HINSTANCE instance, const std::wstring& name) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = controlWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kControlWindowClass;
  if (RegisterClassExW(&windowClass) == 0) return fail("RegisterClassEx: " + windowsErrorText(GetLastError()));
  // A top-level window that is never shown, so that the session's end reaches it too.
  HWND window = CreateWindowExW(0, kControlWindowClass, name.c_str(), WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) return fail("CreateWindowEx: " + windowsErrorText(GetLastError()));
  return window;
}

int run(HINSTANCE instance) {
  connectStandardOutput();
  const std::vector<std::string> args = commandLineArguments();
  // Without a settings path (no %AppData%) every such start shares the one name of "".
  const std::wstring name = instanceName(configFilePath().value_or(std::string()));
  if (args.size() == 1 && args[0] == "--quit") {
    Status asked = askRunningToQuit(name);
    return asked ? 0 : failStart(asked.error().message);
  }
  Result<LaunchOptions> options = parseLaunchOptions(args, kProgram);
  if (!options) return failStart(options.error().message, StartFailure::usage);
  if (options->showHelp) return say(helpText());
  if (options->showVersion) return say(std::string("tomeliq ") + kProgramVersion + "\n");

  Result<InstanceClaim> claim = InstanceClaim::take(name);
  if (!claim) return failStart(claim.error().message);
  if (!claim->first()) {
    Status handed = handOverToRunning(name);
    return handed ? 0 : failStart(handed.error().message);
  }
  // Made at once, so that a start right after this one finds it to hand over to.
  Result<HWND> control = makeControlWindow(instance, name);
  if (!control) return failStart(control.error().message);

  Result<std::string> token = newSessionToken();
  if (!token) return failStart(token.error().message);
  std::unique_ptr<App> app = NewApp();
  WebServer server(*app, *token);
  Result<int> port = server.bind(options->port);
  if (!port) return failStart(port.error().message);

  auto shell = std::make_shared<WindowsShellContext>(server.events());
  Program program{.server = server,
                  .shell = *shell,
                  .url = "http://127.0.0.1:" + std::to_string(*port) + "/#token=" + *token,
                  .instance = instance,
                  .control = *control,
                  .watchWindow = options->openBrowser};
  program.served = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::printf("Tomeliq: %s\n", program.url.c_str());
  std::fflush(stdout);
  SetWindowLongPtrW(*control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&program));

  std::thread startup([&app, shell] { app->startup(shell); });
  Status served;
  std::thread serving([&] {
    served = server.run();
    SetEvent(program.served);
    PostMessageW(*control, kServedMessage, 0, 0);
  });

  if (options->openBrowser) program.openWindow();
  SetTimer(*control, kLookTimer, kLookEveryMs, nullptr);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  // The watcher posts to the server's event streams: it ends before the server does.
  app->stopWatching();
  serving.join();
  startup.join();
  SetWindowLongPtrW(*control, GWLP_USERDATA, 0);
  DestroyWindow(*control);
  if (program.browser != nullptr) CloseHandle(program.browser);
  CloseHandle(program.served);
  if (!served) return failStart(served.error().message);
  return 0;
}

}  // namespace
}  // namespace tomeliq

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return tomeliq::run(instance); }
