// The app's own window (the same shell and page as build/tomeliq) at a chosen size, for tests
// and benchmarks that need to ask the page something WebKitGTK alone can answer, such as where
// it drew what or what its editor holds. Once the page has listed the months (today's report
// is open), it runs the body of an async function in the page and prints "probe <JSON result>"
// or "probe_failed <message>" on standard output; then it idles until the window is closed.
// With SCRIPT_FILE "-" it prints "ready" at that point instead and then runs each line read on
// standard input as such a body, one after the other, answering each in the same way.
// With PAGE_PROBE_PRINT_TO set, the page's print requests print to that PDF file, no dialog.
// Usage: page_probe WIDTH HEIGHT SCRIPT_FILE|-
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "shell/desktop/desktop_shell.h"

namespace {

void printAnswer(const tomeliq::Result<std::string>& result) {
  if (result) std::printf("probe %s\n", result->c_str());
  else std::printf("probe_failed %s\n", result.error().message.c_str());
  std::fflush(stdout);
}

// Scripts from standard input, one a line, each run once the one before has answered.
class ScriptQueue {
 public:
  void start(tomeliq::ShellControl& control) {
    control_ = &control;
    std::printf("ready\n");
    std::fflush(stdout);
    g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &ScriptQueue::onInput, this);
  }

 private:
  static gboolean onInput(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<ScriptQueue*>(data);
    char chunk[4096];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return G_SOURCE_REMOVE;  // input closed: the window stays until it is closed
    self->buffer_.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; (end = self->buffer_.find('\n')) != std::string::npos;) {
      self->waiting_.push_back(self->buffer_.substr(0, end));
      self->buffer_.erase(0, end + 1);
    }
    self->runNext();
    return G_SOURCE_CONTINUE;
  }

  void runNext() {
    if (running_ || waiting_.empty()) return;
    running_ = true;
    const std::string body = waiting_.front();
    waiting_.pop_front();
    control_->runScript(body, [this](tomeliq::Result<std::string> result) {
      printAnswer(result);
      running_ = false;
      runNext();
    });
  }

  tomeliq::ShellControl* control_ = nullptr;
  std::string buffer_;
  std::deque<std::string> waiting_;
  bool running_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: page_probe WIDTH HEIGHT SCRIPT_FILE|-\n");
    return 2;
  }
  tomeliq::WindowSettings settings;
  settings.width = std::atoi(argv[1]);
  settings.height = std::atoi(argv[2]);
  const bool fromInput = std::string(argv[3]) == "-";
  std::string body;
  if (!fromInput) {
    std::ifstream file(argv[3]);
    std::stringstream script;
    script << file.rdbuf();
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", argv[3]);
      return 2;
    }
    body = script.str();
  }

  bool asked = false;
  ScriptQueue queue;
  tomeliq::DesktopShellOptions options;
  if (const char* printTo = std::getenv("PAGE_PROBE_PRINT_TO")) options.printToFile = printTo;
  options.onCallAnswered = [&](std::string_view method, tomeliq::ShellControl& control) {
    if (asked || method != "ListMonthOutline") return;
    asked = true;
    if (fromInput) queue.start(control);
    else control.runScript(body, printAnswer);
  };

  std::shared_ptr<tomeliq::App> app = tomeliq::NewApp();
  auto end = tomeliq::runDesktopShell(app, settings, options);
  if (!end) {
    std::fprintf(stderr, "Error: %s\n", end.error().message.c_str());
    return 1;
  }
  return 0;
}
