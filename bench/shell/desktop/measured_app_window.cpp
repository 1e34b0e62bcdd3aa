// The app's own window, built from the same shell and page as build/tomeliq, with an observer
// that reports on standard output what the measurements wait for:
//   "answered <Method>" after each answer has gone back to the page, and, with --roundtrips N,
//   "roundtrip_median_mean_ms [median,mean]" for N sequential GetConfig calls made by the page once
//   ListMonths has been answered. Then it idles until it is closed or ended.
// Usage: measured_app_window [--accel] [--roundtrips N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/app.h"
#include "shell/desktop/desktop_shell.h"

int main(int argc, char** argv) {
  tomeliq::DesktopShellOptions options;
  int roundTrips = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--accel") == 0) options.hardwareAcceleration = true;
    if (std::strcmp(argv[i], "--roundtrips") == 0 && i + 1 < argc) roundTrips = std::atoi(argv[++i]);
  }

  bool measured = false;
  options.onCallAnswered = [&](std::string_view method, tomeliq::ShellControl& control) {
    if (measured) return;  // quiet while the round trips are timed
    std::printf("answered %.*s\n", static_cast<int>(method.size()), method.data());
    std::fflush(stdout);
    if (method != "ListMonths" || roundTrips <= 0) return;
    measured = true;
    // Timed in the page, so each figure is the whole trip: script, message, worker, answer.
    const std::string body = "const times = [];"
                             "for (let i = 0; i < " + std::to_string(roundTrips) + "; ++i) {"
                             "  const start = performance.now();"
                             "  await window.tomeliq.App.GetConfig();"
                             "  times.push(performance.now() - start);"
                             "}"
                             "const total = times.reduce((a, b) => a + b, 0);"
                             "times.sort((a, b) => a - b);"
                             "return [times[Math.floor(times.length / 2)], total / times.length];";
    control.runScript(body, [](tomeliq::Result<std::string> median) {
      if (median) {
        std::printf("roundtrip_median_mean_ms %s\n", median->c_str());
      } else {
        std::printf("roundtrip_failed %s\n", median.error().message.c_str());
      }
      std::fflush(stdout);
    });
  };

  std::shared_ptr<tomeliq::App> app = tomeliq::NewApp();
  auto end = tomeliq::runDesktopShell(app, tomeliq::WindowSettings{}, options);
  if (!end) {
    std::fprintf(stderr, "Error: %s\n", end.error().message.c_str());
    return 1;
  }
  return 0;
}
