/*
 * Plays timed looks at a window's pages and browser to WindowLife and checks at which look it says
 * the program should end. The times are passed in, so minutes of waiting are tested without
 * sleeping.
 */
#include "shell/windows/window_life.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tomeliq {
namespace {

using std::chrono::milliseconds;

// One call of shouldEnd: the time since the start, the two facts passed in, and the expected
// answer. A row's looks share one WindowLife, so their order matters.
struct Look {
  int atMs;
  std::size_t pages;
  bool browserRunning;
  bool ends;
};

struct Row {
  const char* what;
  std::vector<Look> looks;
  // The default of -1 matches no look, as no look has a negative time.
  int reopenAtMs = -1;  // a handover opens the window again before the look at this time
};

TEST(WindowLife, EndsOnceTheWindowsPageHasGoneForTheGracePeriod) {
  const WindowLife::Timing timing{.grace = milliseconds(3000), .firstPage = milliseconds(120000)};
  // The grace counts from the last look that saw a page: seen at 3500, the end comes at 3500 +
  // 3000 = 6500, although the page was first missed at 6000. The first-page wait counts from the
  // first look that finds the browser ended: 200 + 120000 = 120200.
  const Row rows[] = {
      {"a page that stays keeps the program",
       {{0, 0, true, false}, {1000, 1, true, false}, {600000, 1, false, false}}},
      {"the page gone for the grace period ends it, the browser running or not",
       {{1000, 1, true, false}, {2000, 0, true, false}, {3999, 0, true, false}, {4000, 0, true, true}}},
      {"a reload takes the stream up again within the grace period",
       {{1000, 1, true, false}, {2000, 0, true, false}, {3500, 1, true, false}, {6000, 0, true, false},
        {6499, 0, false, false}, {6500, 0, false, true}}},
      {"a browser of ours still starting is waited for, however long",
       {{0, 0, true, false}, {500000, 0, true, false}, {500100, 1, true, false}, {503100, 0, false, true}}},
      {"Edge handing over to a running browser leaves the first-page wait from its end",
       {{0, 0, true, false}, {200, 0, false, false}, {120199, 0, false, false}, {120200, 0, false, true}}},
      {"the default browser (no process) gets the first-page wait from the start",
       {{0, 0, false, false}, {119999, 0, false, false}, {120000, 0, false, true}}},
      {"a page that connects late in the wait holds it",
       {{0, 0, false, false}, {119000, 1, false, false}, {240000, 1, false, false}}},
      {"a reopening waits for the new window's page afresh",
       {{1000, 1, true, false}, {2000, 0, true, false}, {4000, 0, true, false}, {4500, 0, false, false},
        {124499, 0, false, false}, {124500, 0, false, true}},
       4000},
  };
  for (const Row& row : rows) {
    const auto start = WindowLife::Clock::time_point{};
    WindowLife life(start, timing);
    for (const Look& look : row.looks) {
      // Must come before the look at the same time: at 4000 the grace from 1000 is over, and
      // without the reopening that look would end the program.
      if (look.atMs == row.reopenAtMs) life.reopened(start + milliseconds(look.atMs));
      EXPECT_EQ(life.shouldEnd(start + milliseconds(look.atMs), look.pages, look.browserRunning), look.ends)
          << row.what << ", at " << look.atMs << " ms";
    }
  }
}

}  // namespace
}  // namespace tomeliq
