// The app's own window, built from the same shell and page as build/tomeliq, with an observer
// that reports on standard output what the measurements wait for:
//   "answered <Method>" after each answer has gone back to the page, and, with --roundtrips N,
//   "roundtrip_median_mean_ms [median,mean]" for N sequential GetConfig round trips made by the
//   page once ListMonthOutline has been answered (the median timed by the window, the mean by the page);
//   with --search TERM, "searched <reports>" once the page's SearchReports(TERM, 100), made
//   once ListMonthOutline has been answered, has its answer. Then it idles until it is closed or ended.
// Usage: measured_app_window [--accel] [--roundtrips N] [--search TERM]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "shell/desktop/desktop_shell.h"
#include "util/json_text.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  tomeliq::DesktopShellOptions options;
  int roundTrips = 0;
  std::string searchTerm;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--accel") == 0) options.hardwareAcceleration = true;
    if (std::strcmp(argv[i], "--roundtrips") == 0 && i + 1 < argc) roundTrips = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--search") == 0 && i + 1 < argc) searchTerm = argv[++i];
  }

  bool measured = false;
  // Sequential calls: the page posts call i+1 as soon as answer i resolves, so the time from
  // one answer leaving the window to the next is one whole round trip, timed here with a
  // steady clock (the page's own clock is too coarse for sub-millisecond figures).
  std::vector<Clock::time_point> answeredAt;
  options.onCallAnswered = [&](std::string_view method, tomeliq::ShellControl& control) {
    if (measured) {
      if (method == "GetConfig") answeredAt.push_back(Clock::now());
      return;
    }
    std::printf("answered %.*s\n", static_cast<int>(method.size()), method.data());
    std::fflush(stdout);
    if (method == "ListMonthOutline" && !searchTerm.empty()) {
      measured = true;
      // The term goes in as JSON text: a string literal whatever it holds.
      control.runScript("const found = await window.tomeliq.App.SearchReports(" + tomeliq::dumpJson(nlohmann::json(searchTerm)) +
                            ", 100); return found.reports;",
                        [](tomeliq::Result<std::string> reports) {
                          std::printf("searched %s\n", reports ? reports->c_str() : reports.error().message.c_str());
                          std::fflush(stdout);
                        });
      return;
    }
    if (method != "ListMonthOutline" || roundTrips <= 0) return;
    measured = true;
    const std::string body = "const start = performance.now();"
                             "for (let i = 0; i < " + std::to_string(roundTrips + 1) + "; ++i) {"
                             "  await window.tomeliq.App.GetConfig();"
                             "}"
                             "return (performance.now() - start) / " + std::to_string(roundTrips + 1) + ";";
    control.runScript(body, [&](tomeliq::Result<std::string> pageMean) {
      if (!pageMean || answeredAt.size() < 2) {
        std::printf("roundtrip_failed %s\n", pageMean ? "too few answers" : pageMean.error().message.c_str());
        std::fflush(stdout);
        return;
      }
      std::vector<double> trips;
      for (std::size_t i = 1; i < answeredAt.size(); ++i) {
        trips.push_back(std::chrono::duration<double, std::milli>(answeredAt[i] - answeredAt[i - 1]).count());
      }
      std::sort(trips.begin(), trips.end());
      std::printf("roundtrip_median_mean_ms [%.4f,%s]\n", trips[trips.size() / 2], pageMean->c_str());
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
