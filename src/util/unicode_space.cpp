/*
 * Tests code points for white space and trims a view from both ends, one whole UTF-8 sequence at a
 * time, without copying.
 */
#include "util/unicode_space.h"

#include "util/utf8_decode.h"

namespace tomeliq {

bool isSpace(char32_t c) noexcept {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  switch (c) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trimSpace(std::string_view text) noexcept {
  while (!text.empty()) {
    const Utf8Step step = decodeUtf8(text);
    if (!step.valid || !isSpace(step.codePoint)) break;
    text.remove_prefix(step.length);
  }
  // Text that was all white space is empty by now, and decodeUtf8Backward must not get an empty
  // view.
  while (!text.empty()) {
    const Utf8Step step = decodeUtf8Backward(text);
    if (!step.valid || !isSpace(step.codePoint)) break;
    text.remove_suffix(step.length);
  }
  return text;
}

}  // namespace tomeliq
