/*
 * Lower-cases UTF-8 text in one pass: ASCII bytes are mapped in place, longer sequences go through
 * decodeUtf8, lowerCodePoint and appendUtf8.
 */
#include "util/unicode_case.h"

#include "util/utf8_decode.h"

namespace tomeliq {

std::string toLowerUnicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const unsigned char b = static_cast<unsigned char>(text.front());
    if (b < 0x80) {
      out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + ('a' - 'A')) : static_cast<char>(b));
      text.remove_prefix(1);
      continue;
    }
    const Utf8Step step = decodeUtf8(text);
    if (step.valid) {
      appendUtf8(out, lowerCodePoint(step.codePoint));
    } else {
      // The view only shrinks by step.length, which is 1 for a malformed byte, so the loop ends.
      out.append(text.substr(0, step.length));
    }
    text.remove_prefix(step.length);
  }
  return out;
}

}  // namespace tomeliq
