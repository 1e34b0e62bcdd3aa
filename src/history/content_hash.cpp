/*
 * Folds bytes one at a time into a 64-bit state, so how a text is split into pieces does not
 * change its hash.
 */
#include "history/content_hash.h"

namespace tomeliq {

void ContentHasher::feed(std::string_view piece) noexcept {
  for (unsigned char c : piece) {
    // Unsigned, so bytes from 0x80 up are not sign-extended into the high bits.
    h_ ^= c;
    h_ *= 0x100000001b3ULL;
  }
}

std::string ContentHasher::text() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  std::uint64_t h = h_;
  for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kDigits[h & 0xf];
  return out;
}

std::string contentHash(std::string_view bytes) {
  ContentHasher hasher;
  hasher.feed(bytes);
  return hasher.text();
}

}  // namespace tomeliq
