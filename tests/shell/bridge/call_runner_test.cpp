/*
 * Drives a CallRunner, which runs submitted calls on a fixed number of threads and queues the
 * rest. Most tests hold calls at a Gate, so that the runner is known to be occupied while its
 * counts, its time limit or its shutdown are checked. A gate has to be opened before the test can
 * expect the calls behind it to end.
 */
#include "shell/bridge/call_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tomeliq {
namespace {

using namespace std::chrono_literals;

// A gate the calls wait at until the test opens it.
struct Gate {
  std::promise<void> opened;
  // Declared after the promise because it is made from it. Each call copies this shared future, so
  // many can wait on one opening.
  std::shared_future<void> open = opened.get_future().share();
};

TEST(CallRunner, RunsNoMoreThanItsThreadsAtOnceAndTheRestInTurn) {
  CallRunner runner(3);
  Gate gate;
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> done{0};
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(runner.submit([&, open = gate.open] {
      int now = running.fetch_add(1) + 1;
      // Raises the peak to `now` without a lock: a failed exchange reloads `seen`, and the loop
      // ends once the stored peak is at least `now`.
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      open.wait();
      running.fetch_sub(1);
      done.fetch_add(1);
    }));
  }
  // Gives the threads up to a second (200 waits of 5 ms) to reach the gate.
  for (int i = 0; i < 200 && running.load() < 3; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(running.load(), 3);
  // Queued calls count as busy too: three wait at the gate and seven have not started.
  EXPECT_EQ(runner.busy(), 10u);
  gate.opened.set_value();
  EXPECT_TRUE(runner.finish(10s));
  EXPECT_EQ(done.load(), 10);
  EXPECT_EQ(most.load(), 3);
  EXPECT_EQ(runner.busy(), 0u);
}

TEST(CallRunner, OneThreadKeepsTheOrderCallsCameIn) {
  CallRunner runner(1);
  std::mutex mutex;
  std::vector<int> order;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(runner.submit([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
    }));
  }
  ASSERT_TRUE(runner.finish(10s));
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST(CallRunner, FinishWaitsOnlySoLongForAStuckCallAndThenTakesNoMore) {
  CallRunner runner(2);
  Gate gate;
  std::atomic<bool> lateRan{false};
  ASSERT_TRUE(runner.submit([open = gate.open] { open.wait(); }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(runner.finish(100ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_FALSE(runner.submit([&] { lateRan = true; }));
  gate.opened.set_value();
  // A finish that ran out of time can be called again; it succeeds once the stuck call has
  // returned.
  EXPECT_TRUE(runner.finish(10s));
  EXPECT_FALSE(lateRan.load());
}

TEST(CallRunner, ACallQueuedBeforeTheRunnerGoesStillRuns) {
  // Lives outside the inner scope because the queued call may set it as late as the runner's
  // destruction.
  std::promise<void> ran;
  std::future<void> ranFuture = ran.get_future();
  {
    CallRunner runner(1);
    Gate gate;
    ASSERT_TRUE(runner.submit([open = gate.open] { open.wait(); }));
    ASSERT_TRUE(runner.submit([&ran] { ran.set_value(); }));
    gate.opened.set_value();
  }
  EXPECT_EQ(ranFuture.wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace tomeliq
