/*
 * Draws 32 random bytes from the kernel and writes them as a 64-digit hex token, and compares
 * tokens without stopping at the first difference.
 */
#include "shell/web/session_token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace tomeliq {

Result<std::string> newSessionToken() {
  unsigned char bytes[32];
  size_t filled = 0;
  // getrandom may return fewer bytes than asked, so each round goes on from `filled`.
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("getrandom: ") + std::strerror(errno));
    }
    filled += static_cast<size_t>(got);
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string token;
  token.reserve(2 * sizeof bytes);
  for (unsigned char b : bytes) {
    token.push_back(kDigits[b >> 4]);
    token.push_back(kDigits[b & 0x0f]);
  }
  return token;
}

bool tokensEqual(std::string_view expected, std::string_view given) {
  // An empty `expected` matches nothing, not even an empty `given`.
  if (expected.empty() || given.size() != expected.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return diff == 0;
}

}  // namespace tomeliq
