#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace tomeliq {

// Runs the page's calls on at most `maxThreads` threads, each started when a call finds no idle
// one; calls past that wait their turn in order. A call that blocks (a folder chooser, a large
// save) holds one thread, never the caller's.
class CallRunner {
 public:
  using Call = std::move_only_function<void()>;

  explicit CallRunner(size_t maxThreads);
  // Lets the threads end once what is queued has run, without waiting for them.
  ~CallRunner();
  CallRunner(const CallRunner&) = delete;
  CallRunner& operator=(const CallRunner&) = delete;

  // Queues `call`; false when the runner has finished, or no thread can be started and none runs.
  [[nodiscard]] bool submit(Call call);

  // Calls queued or running.
  [[nodiscard]] size_t busy() const;

  // Takes no more calls, and waits until every queued and running call has ended, for at most
  // `wait`; answers whether they all did.
  [[nodiscard]] bool finish(std::chrono::milliseconds wait = std::chrono::milliseconds::max());

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tomeliq
