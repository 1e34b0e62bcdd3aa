#pragma once

#include <cstddef>

namespace tomeliq {

// The cores this process may run on: fewer than the machine's when it is pinned to some
// (taskset, a container's CPU set), so that a pool never holds more threads than can run.
[[nodiscard]] std::size_t usableCores() noexcept;

}  // namespace tomeliq
