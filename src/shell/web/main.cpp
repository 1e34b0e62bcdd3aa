// tomeliq-web: the page and the application in the user's browser over loopback HTTP.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "shell/program_version.h"
#include "shell/web/browser_launch.h"
#include "shell/web/launch_options.h"
#include "shell/bridge/session_token.h"
#include "shell/web/web_server.h"
#include "shell/web/web_shell_context.h"
#include "util/page_memory.h"

namespace {

int failStart(const std::string& message) {
  std::fprintf(stderr, "Error: %s\n", message.c_str());
  return 1;
}

// The usual soft limit of 1024 open files would cap the connections low; the server waits
// with poll(), so any number of descriptors is fine, up to the hard limit.
void raiseOpenFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 65536));
  (void)setrlimit(RLIMIT_NOFILE, &files);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tomeliq;

  // Blocked before any thread exists, so that only the signal thread below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  raiseOpenFileLimit();
  returnLargeBlocksToTheSystem();

  Result<LaunchOptions> options = parseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::fprintf(stderr, "Error: %s\n", options.error().message.c_str());
    return 2;  // a usage error, as getopt-style programs report it
  }
  if (options->showHelp) {
    std::fputs(webHelpText().c_str(), stdout);
    return 0;
  }
  if (options->showVersion) {
    std::printf("tomeliq-web %s\n", kProgramVersion);
    return 0;
  }
  Result<std::string> token = newSessionToken();
  if (!token) return failStart(token.error().message);

  std::unique_ptr<App> app = NewApp();
  WebServer server(*app, *token);
  Result<int> port = server.bind(options->port);
  if (!port) return failStart(port.error().message);

  std::string url = "http://127.0.0.1:" + std::to_string(*port) + "/#token=" + *token;
  std::printf("Tomeliq: %s\n", url.c_str());
  std::fflush(stdout);

  std::thread startup([&app, &server] { app->startup(std::make_shared<WebShellContext>(server.events())); });

  std::atomic<bool> serving{true};
  std::thread stopper([&] {
    int received = 0;
    sigwait(&stopSignals, &received);
    // stop() is a no-op until the server is listening, so keep asking until it has ended.
    while (serving.load()) {
      server.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  // Without a browser the printed address is still there to open by hand.
  if (options->openBrowser) {
    if (Status opened = openInBrowser(url); !opened) {
      const char* reason = opened.error().is(ErrorKind::notFound) ? "ブラウザーを開くプログラムが見つかりません"
                                                                  : opened.error().message.c_str();
      std::fprintf(stderr, "Tomeliq: %s。次のアドレスをブラウザーで開いてください: %s\n", reason, url.c_str());
    }
  }

  Status served = server.run();
  // The watcher posts to the server's event streams: it ends before the server does.
  app->stopWatching();
  serving.store(false);
  pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the stopper when no signal came
  stopper.join();
  startup.join();
  if (!served) return failStart(served.error().message);
  return 0;
}
