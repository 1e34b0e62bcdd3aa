#pragma once

#include <cstddef>

#include "util/error.h"

namespace tomeliq {

// Fills `bytes` from the system's random source (the kernel's getrandom on Linux,
// BCryptGenRandom on Windows).
[[nodiscard]] Status fillRandom(unsigned char* bytes, size_t size);

}  // namespace tomeliq
