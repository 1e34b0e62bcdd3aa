#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace tomeliq {

// When tomeliq.exe ends by itself: once the app window it opened has gone. The program looks
// now and then at two things, the pages connected to its event stream and the browser process
// it started, and asks this rule. No window's page connected means no window: a page holds its
// stream for as long as it is open, and a reload takes it up again within the grace period.
// The browser process alone cannot tell, since Edge hands a start over to a browser already
// running on the same profile and may stay in the background after its last window has closed.
class WindowLife {
 public:
  using Clock = std::chrono::steady_clock;

  struct Timing {
    // How long no page may be connected, after one was, before the window counts as closed;
    // it also lets the page's last writes (sent as it unloads) arrive and be answered.
    std::chrono::milliseconds grace{3000};
    // How long a first page may take to connect once no browser process of ours runs (Edge
    // handed over, or the default browser got the page).
    std::chrono::milliseconds firstPage{120000};
  };

  explicit WindowLife(Clock::time_point start) : WindowLife(start, Timing{}) {}
  WindowLife(Clock::time_point start, Timing timing);

  // One look: `pages` connected now, and whether the browser process started for the window
  // still runs (false when none was started). True once the program should end.
  [[nodiscard]] bool shouldEnd(Clock::time_point now, std::size_t pages, bool browserRunning);

  // The window was opened again (a second start handed over): wait for its page as at start.
  void reopened(Clock::time_point now);

 private:
  Timing timing_;
  Clock::time_point waitingSince_;                 // start, a reopening, or when our browser ended
  bool browserSeenRunning_ = false;                // since the start or the last reopening
  std::optional<Clock::time_point> lastPageSeen_;  // nothing until a page has connected
};

}  // namespace tomeliq
