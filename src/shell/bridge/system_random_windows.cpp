/*
 * Fills the buffer with one BCryptGenRandom call; the null algorithm handle goes with the flag
 * that selects the system's preferred generator. A negative status is a failure.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <string>

#include "shell/bridge/system_random.h"

namespace tomeliq {

Status fillRandom(unsigned char* bytes, size_t size) {
  NTSTATUS got = BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (got < 0) return fail("BCryptGenRandom: error " + std::to_string(static_cast<unsigned long>(got)));
  return {};
}

}  // namespace tomeliq
