/*
 * Makes a token by writing 32 random bytes as hexadecimal digits, and compares a given token with
 * the expected one. A failed random source gives an error, never a token.
 */
#include "shell/bridge/session_token.h"

#include "shell/bridge/system_random.h"

namespace tomeliq {

Result<std::string> newSessionToken() {
  unsigned char bytes[32];
  if (Status filled = fillRandom(bytes, sizeof bytes); !filled) return std::unexpected(filled.error());
  static const char kDigits[] = "0123456789abcdef";
  std::string token;
  token.reserve(2 * sizeof bytes);
  for (unsigned char b : bytes) {
    // High half first: 0x3f becomes "3f".
    token.push_back(kDigits[b >> 4]);
    token.push_back(kDigits[b & 0x0f]);
  }
  return token;
}

bool tokensEqual(std::string_view expected, std::string_view given) {
  // An empty expected token matches nothing, not even an empty one.
  if (expected.empty() || given.size() != expected.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return diff == 0;
}

}  // namespace tomeliq
