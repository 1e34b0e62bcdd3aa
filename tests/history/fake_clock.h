#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "history/report_history.h"

namespace tomeliq::testing {

// A clock the test moves by hand. The history's writer thread reads it too (when it thins the
// file), so it is read and moved atomically.
struct FakeClock {
  using TimePoint = ReportHistory::Clock::time_point;
  std::shared_ptr<std::atomic<TimePoint>> now =
      std::make_shared<std::atomic<TimePoint>>(TimePoint(std::chrono::hours(24 * 20000)));
  [[nodiscard]] std::function<TimePoint()> fn() const {
    return [now = now] { return now->load(); };
  }
  void advance(ReportHistory::Clock::duration d) const { now->store(now->load() + d); }
};

}  // namespace tomeliq::testing
