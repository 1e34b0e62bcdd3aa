/*
 * Runs queued calls on detached threads that share one State, guarded by its mutex. submit queues
 * a call and starts a thread when the idle ones cannot cover the queue; work takes calls from the
 * front and runs them unlocked. One condition variable serves both sides: workers wait on it for
 * calls, finish waits on it for the thread count to reach zero.
 */
#include "shell/bridge/call_runner.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tomeliq {

// Shared with the threads, which may outlive the runner when a call is stuck.
struct CallRunner::State {
  size_t maxThreads = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Call> queue;
  size_t threads = 0;
  size_t idle = 0;
  size_t running = 0;
  bool finished = false;

  static void work(const std::shared_ptr<State>& self) {
    std::unique_lock lock(self->mutex);
    for (;;) {
      ++self->idle;
      self->changed.wait(lock, [&] { return !self->queue.empty() || self->finished; });
      --self->idle;
      // An empty queue here means finished is set, so a thread ends only after the queued calls
      // have been taken.
      if (self->queue.empty()) break;
      Call call = std::move(self->queue.front());
      self->queue.pop_front();
      ++self->running;
      lock.unlock();
      call();
      call = nullptr;  // what the call holds goes before it counts as ended
      lock.lock();
      --self->running;
      self->changed.notify_all();
    }
    --self->threads;
    self->changed.notify_all();
  }
};

CallRunner::CallRunner(size_t maxThreads) : state_(std::make_shared<State>()) {
  state_->maxThreads = maxThreads > 0 ? maxThreads : 1;
}

CallRunner::~CallRunner() {
  std::lock_guard lock(state_->mutex);
  state_->finished = true;
  state_->changed.notify_all();
}

bool CallRunner::submit(Call call) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (s.finished) return false;
  s.queue.push_back(std::move(call));
  // Idle threads already woken still count as idle until they take a call, so the queue length is
  // compared: with 1 idle and 1 call waiting, a second call makes 2 and starts a thread.
  if (s.idle >= s.queue.size() || s.threads >= s.maxThreads) {
    s.changed.notify_all();
    return true;
  }
  try {
    std::thread([self = state_] { State::work(self); }).detach();
    // Counted after the start without a race, since the new thread needs the mutex held here
    // before it can do anything.
    ++s.threads;
  } catch (const std::system_error&) {
    // Out of threads: a running one takes the call in turn.
    if (s.threads == 0) {
      // The lock was held throughout, so the last entry is still this call.
      s.queue.pop_back();
      return false;
    }
  }
  s.changed.notify_all();
  return true;
}

size_t CallRunner::busy() const {
  std::lock_guard lock(state_->mutex);
  return state_->queue.size() + state_->running;
}

bool CallRunner::finish(std::chrono::milliseconds wait) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  s.finished = true;
  s.changed.notify_all();
  const auto ended = [&] { return s.threads == 0; };
  // Waits without a deadline, because adding the largest duration to the current time would
  // overflow.
  if (wait == std::chrono::milliseconds::max()) {
    s.changed.wait(lock, ended);
    return true;
  }
  return s.changed.wait_for(lock, wait, ended);
}

}  // namespace tomeliq
