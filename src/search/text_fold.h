#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tomeliq {

// The search's normal form: NFKC, then case folding. Text is folded unit by unit, a unit
// being one code point with the marks that join it (a combining mark, a half-width voiced
// sound mark, a conjoining jamo), so that each folded piece traces back to the original
// bytes it came from and no unit ever spans a line break. Hiragana and katakana stay
// distinct: NFKC maps half-width katakana to full-width katakana, never to hiragana.

// Whether `c` joins the unit before it rather than starting one (platform tables).
[[nodiscard]] bool joinsUnit(char32_t c) noexcept;

// Appends the folded form of one unit (valid UTF-8) to `out` (platform normaliser).
void foldUnitSlow(std::string_view unit, std::string& out);

namespace fold_detail {

// Code points whose folded form is themselves (ASCII but A-Z) and that never join a
// unit: the bulk of Japanese text takes this path without a table look-up.
[[nodiscard]] inline bool isPlain(char32_t c) noexcept {
  return c < 0x80 || (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC ||
         (c >= 0x4E00 && c <= 0x9FFF) || c == 0x3001 || c == 0x3002 || (c >= 0x300C && c <= 0x300F);
}

struct Step {
  char32_t c;
  std::size_t length;
};

// One code point of valid UTF-8 (the caller repairs text first); a stray byte reads as
// itself with length 1, so a malformed input still advances.
[[nodiscard]] inline Step next(std::string_view s, std::size_t i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  const std::size_t left = s.size() - i;
  auto cont = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b0 >= 0xC2 && b0 < 0xE0 && left >= 2) return {((b0 & 0x1Fu) << 6) | cont(1), 2};
  if (b0 >= 0xE0 && b0 < 0xF0 && left >= 3) return {((b0 & 0x0Fu) << 12) | (cont(1) << 6) | cont(2), 3};
  if (b0 >= 0xF0 && b0 < 0xF5 && left >= 4) {
    return {((b0 & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3), 4};
  }
  return {0xFFFD, 1};
}

}  // namespace fold_detail

// Folds `text` (valid UTF-8), appending to `out`, and calls
// `unit(origBegin, origEnd, foldedBegin, foldedEnd)` for every unit, with byte offsets into
// `text` and into `out`.
template <class UnitSink>
void foldText(std::string_view text, std::string& out, UnitSink&& unit) {
  using fold_detail::isPlain;
  using fold_detail::next;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const fold_detail::Step step = next(text, i);
    std::size_t end = i + step.length;
    // Marks after the code point make it a unit of several code points.
    bool joined = false;
    while (end < n) {
      const fold_detail::Step after = next(text, end);
      if (isPlain(after.c) || !joinsUnit(after.c)) break;
      end += after.length;
      joined = true;
    }
    const std::size_t foldedBegin = out.size();
    if (!joined && isPlain(step.c)) {
      if (step.length == 1) {
        const char b = text[i];
        out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
      } else {
        out.append(text.data() + i, step.length);
      }
    } else {
      foldUnitSlow(text.substr(i, end - i), out);
    }
    unit(i, end, foldedBegin, out.size());
    i = end;
  }
}

// The folded form of `text` (valid UTF-8).
[[nodiscard]] std::string foldedText(std::string_view text);

}  // namespace tomeliq
