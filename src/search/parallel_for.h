#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "search/usable_cores.h"

namespace tomeliq {

// Runs `work(begin, end)` for blocks of `block` items that cover [0, count) in order, spread
// over up to one thread per usable core; on the calling thread alone when there are fewer
// than `perThread` items for each extra thread. Returns when all are done.
template <class Work>
void parallelForBlocks(std::size_t count, std::size_t perThread, std::size_t block, Work&& work) {
  const std::size_t threads = std::min(usableCores(), count / perThread + 1);
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (;;) {
      const std::size_t begin = next.fetch_add(block);
      if (begin >= count) return;
      work(begin, std::min(count, begin + block));
    }
  };
  if (threads <= 1) {
    run();
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}

// The same with `work(i)` for every i in [0, count).
template <class Work>
void parallelFor(std::size_t count, std::size_t perThread, std::size_t block, Work&& work) {
  parallelForBlocks(count, perThread, block, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) work(i);
  });
}

}  // namespace tomeliq
