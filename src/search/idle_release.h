#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tomeliq {

// Calls `release` on a thread of its own once `after` has passed since the last touch(),
// and again only after another touch(): memory kept for quick repeats goes back when the
// repeats stop. The thread starts with the first touch.
class IdleRelease {
 public:
  IdleRelease(std::chrono::milliseconds after, std::function<void()> release);
  ~IdleRelease();
  IdleRelease(const IdleRelease&) = delete;
  IdleRelease& operator=(const IdleRelease&) = delete;

  void touch();

 private:
  using Clock = std::chrono::steady_clock;
  void run();

  const std::chrono::milliseconds after_;
  const std::function<void()> release_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Clock::time_point> deadline_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tomeliq
