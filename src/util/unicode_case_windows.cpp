#include <windows.h>

#include "util/unicode_case.h"

namespace tomeliq {

// LCMapStringEx with the invariant locale maps case the same way whatever the user's
// locale is (no Turkish dotless i); a code point outside the BMP goes in as its
// surrogate pair.
char32_t lowerCodePoint(char32_t c) noexcept {
  wchar_t in[2];
  int inLength = 1;
  if (c >= 0x10000) {
    const char32_t v = c - 0x10000;
    in[0] = static_cast<wchar_t>(0xD800 + (v >> 10));
    in[1] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
    inLength = 2;
  } else {
    in[0] = static_cast<wchar_t>(c);
  }
  wchar_t out[4];
  const int outLength = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in, inLength, out, 4,
                                      nullptr, nullptr, 0);
  if (outLength == 1 && (out[0] < 0xD800 || out[0] > 0xDFFF)) return out[0];
  if (outLength == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 && out[1] <= 0xDFFF) {
    return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (static_cast<char32_t>(out[1]) - 0xDC00);
  }
  // A mapping that changes the length is not a simple one: keep the code point.
  return c;
}

}  // namespace tomeliq
