/*
 * Calls release_ on a worker thread once after_ has passed without a touch. Each touch moves the
 * deadline, and the first starts the thread. The destructor wakes and joins it, dropping a release
 * still pending.
 */
#include "search/idle_release.h"

#include <utility>

namespace tomeliq {

IdleRelease::IdleRelease(std::chrono::milliseconds after, std::function<void()> release)
    : after_(after), release_(std::move(release)) {}

IdleRelease::~IdleRelease() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void IdleRelease::touch() {
  std::lock_guard lock(mutex_);
  deadline_ = Clock::now() + after_;
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  wake_.notify_all();
}

void IdleRelease::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!deadline_) {
      wake_.wait(lock);
    } else if (Clock::now() < *deadline_) {
      wake_.wait_until(lock, *deadline_);
    } else {
      deadline_.reset();
      // Unlocked so that touch need not wait for the callback; a deadline set meanwhile survives,
      // as the reset came before.
      lock.unlock();
      release_();
      lock.lock();
    }
  }
}

}  // namespace tomeliq
