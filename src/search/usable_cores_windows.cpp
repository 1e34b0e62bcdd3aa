/*
 * Answers the hardware thread count, or 1 when it is reported as 0.
 */
#include <algorithm>
#include <thread>

#include "search/usable_cores.h"

namespace tomeliq {

std::size_t usableCores() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace tomeliq
