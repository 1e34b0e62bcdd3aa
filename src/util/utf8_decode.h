#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tomeliq {

// One step of UTF-8 decoding. `length` is the number of bytes consumed (at least 1 for a
// non-empty input); `valid` is false for a malformed, overlong, surrogate or truncated
// sequence, in which case `length` is 1 and `codePoint` is meaningless.
struct Utf8Step {
  char32_t codePoint;
  std::size_t length;
  bool valid;
};

// Decodes the sequence that starts at `text[0]`; `text` must not be empty.
[[nodiscard]] Utf8Step decodeUtf8(std::string_view text) noexcept;

// Decodes the sequence that ends at the last byte of `text`; `text` must not be empty.
// An invalid tail gives `valid` false with `length` 1.
[[nodiscard]] Utf8Step decodeUtf8Backward(std::string_view text) noexcept;

// Whether the three bytes at `p` are a sequence that needs no closer look: a lead byte whose
// every continuation pair is well-formed (E1..EC, EE, EF: no overlong form, no surrogate) and
// two continuation bytes. Japanese text is nearly all of these, so they skip the full decoder.
[[nodiscard]] inline bool isPlainThreeByte(const unsigned char* p) noexcept {
  const unsigned lead = p[0];
  return ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) && (p[1] & 0xC0) == 0x80 &&
         (p[2] & 0xC0) == 0x80;
}

// Appends the UTF-8 bytes of `c`, a Unicode scalar value.
void appendUtf8(std::string& out, char32_t c);

}  // namespace tomeliq
