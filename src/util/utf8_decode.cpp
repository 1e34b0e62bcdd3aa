/*
 * Converts between UTF-8 bytes and code points, one sequence per call. The backward decoder only
 * finds a start and leaves the checking to decodeUtf8, so both directions accept the same
 * sequences.
 */
#include "util/utf8_decode.h"

namespace tomeliq {

namespace {

// Length 1 lets a caller step over just the bad byte and try again at the next one.
constexpr Utf8Step kInvalid{0, 1, false};

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Step decodeUtf8(std::string_view text) noexcept {
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return {b0, 1, true};

  std::size_t length = 0;
  char32_t cp = 0;
  // The smallest code point that needs this many bytes; E0 80 80 decodes to 0, below 0x800, and is
  // refused as overlong.
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return kInvalid;  // stray continuation byte, C0/C1 overlong lead, or F5..FF
  }
  if (text.size() < length) return kInvalid;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!isContinuation(b)) return kInvalid;
    // Each continuation byte adds six bits: E3 81 82 gives 0x3, then 0xC1, then 0x3042.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
  return {cp, length, true};
}

Utf8Step decodeUtf8Backward(std::string_view text) noexcept {
  // A sequence is at most four bytes: find its lead byte, then decode forward and accept it
  // only when it ends exactly at the end of `text`.
  std::size_t start = text.size() - 1;
  std::size_t steps = 0;
  while (start > 0 && steps < 3 && isContinuation(static_cast<unsigned char>(text[start]))) {
    --start;
    ++steps;
  }
  const Utf8Step step = decodeUtf8(text.substr(start));
  // For 'A' followed by a stray 0x80 the search stops at 'A', whose one-byte step ends before the
  // end of the text, so the tail is invalid.
  if (step.valid && start + step.length == text.size()) return step;
  return kInvalid;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace tomeliq
