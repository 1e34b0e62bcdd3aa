#include <windows.h>

#include <string>

#include "search/text_fold.h"
#include "util/unicode_case.h"
#include "util/wide_text.h"

namespace tomeliq {

// Windows has no grapheme tables to hand: marks are what GetStringTypeW calls
// non-spacing or diacritic, plus the few starters that NFKC composes with the code
// point before them.
bool joinsUnit(char32_t c) noexcept {
  if (c == 0xFF9E || c == 0xFF9F || c == 0x200D) return true;      // half-width sound marks, ZWJ
  if (c >= 0x1160 && c <= 0x11FF) return true;                     // conjoining jamo V and T
  if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;  // variation selectors
  if (c >= 0x10000) return false;
  const wchar_t w = static_cast<wchar_t>(c);
  WORD type = 0;
  if (!GetStringTypeW(CT_CTYPE3, &w, 1, &type)) return false;
  return (type & (C3_NONSPACING | C3_DIACRITIC | C3_VOWELMARK)) != 0;
}

namespace {

std::wstring normalizedKC(const std::wstring& in) {
  if (in.empty()) return in;
  int size = NormalizeString(NormalizationKC, in.data(), static_cast<int>(in.size()), nullptr, 0);
  for (int attempt = 0; attempt < 4 && size > 0; ++attempt) {
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    const int written = NormalizeString(NormalizationKC, in.data(), static_cast<int>(in.size()), out.data(), size);
    if (written > 0) {
      out.resize(static_cast<std::size_t>(written));
      return out;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    size = -written;  // the call's new estimate
  }
  return in;  // text Windows will not normalise is matched as it is
}

}  // namespace

void foldUnitSlow(std::string_view unit, std::string& out) {
  // NFKC, then the invariant locale's simple lower case per code point, then NFKC again
  // so that a lowered letter composes with its marks as utf8proc's folding does.
  const std::string nfkc = toUtf8(normalizedKC(toWide(unit)));
  std::string lowered = toLowerUnicode(nfkc);
  if (lowered == nfkc) {
    out += nfkc;
    return;
  }
  out += toUtf8(normalizedKC(toWide(lowered)));
}

}  // namespace tomeliq
