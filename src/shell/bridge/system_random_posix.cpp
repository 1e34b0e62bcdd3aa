/*
 * Fills the buffer from getrandom in a loop, as one call may deliver fewer bytes than asked or be
 * interrupted by a signal before delivering any.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/bridge/system_random.h"

namespace tomeliq {

Status fillRandom(unsigned char* bytes, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    ssize_t got = getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("getrandom: ") + std::strerror(errno));
    }
    filled += static_cast<size_t>(got);
  }
  return {};
}

}  // namespace tomeliq
