#include "shell/windows/window_life.h"

namespace tomeliq {

WindowLife::WindowLife(Clock::time_point start, Timing timing) : timing_(timing), waitingSince_(start) {}

bool WindowLife::shouldEnd(Clock::time_point now, std::size_t pages, bool browserRunning) {
  if (pages > 0) {
    lastPageSeen_ = now;
    return false;
  }
  if (lastPageSeen_) return now - *lastPageSeen_ >= timing_.grace;
  // No page yet: a browser of ours that still runs is still starting, however slowly.
  if (browserRunning) {
    browserSeenRunning_ = true;
    return false;
  }
  if (browserSeenRunning_) {
    browserSeenRunning_ = false;
    waitingSince_ = now;
  }
  return now - waitingSince_ >= timing_.firstPage;
}

void WindowLife::reopened(Clock::time_point now) {
  waitingSince_ = now;
  browserSeenRunning_ = false;
  lastPageSeen_.reset();
}

}  // namespace tomeliq
