/*
 * Counts the cores in the calling thread's affinity mask; if that fails, takes the hardware thread
 * count, with 1 for an unknown count of 0.
 */
#include <sched.h>

#include <algorithm>
#include <thread>

#include "search/usable_cores.h"

namespace tomeliq {

std::size_t usableCores() noexcept {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace tomeliq
