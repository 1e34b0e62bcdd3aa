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

// One code point; a byte that does not start a well-formed sequence (a stray continuation
// byte, an overlong form, a surrogate, a cut sequence) reads as U+FFFD of length 1, as
// toValidUtf8 repairs it.
[[nodiscard]] inline Step next(std::string_view s, std::size_t i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  constexpr Step bad{0xFFFD, 1};
  const std::size_t left = s.size() - i;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  auto cont = [&](std::size_t k) { return static_cast<char32_t>(at(k) & 0x3F); };
  auto inRange = [&](std::size_t k, unsigned lo, unsigned hi) { return at(k) >= lo && at(k) <= hi; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left < 2 || !inRange(1, 0x80, 0xBF)) return bad;
    return {((b0 & 0x1Fu) << 6) | cont(1), 2};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
    if (left < 3 || !inRange(1, lo, hi) || !inRange(2, 0x80, 0xBF)) return bad;
    return {((b0 & 0x0Fu) << 12) | (cont(1) << 6) | cont(2), 3};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (left < 4 || !inRange(1, lo, hi) || !inRange(2, 0x80, 0xBF) || !inRange(3, 0x80, 0xBF)) return bad;
    return {((b0 & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3), 4};
  }
  return bad;
}

}  // namespace fold_detail

// Folds `text` (bytes that do not decode fold to U+FFFD), appending to `out`, and calls
// `unit(origBegin, origEnd, foldedBegin, foldedEnd, same)` for every unit, with byte offsets
// into `text` and into `out`; `same` tells that the unit folded to its own bytes.
template <class UnitSink>
void foldText(std::string_view text, std::string& out, UnitSink&& unit) {
  using fold_detail::isPlain;
  using fold_detail::next;
  const std::size_t n = text.size();
  if (n == 0) return;
  std::size_t i = 0;
  fold_detail::Step step = next(text, 0);
  while (i < n) {
    std::size_t end = i + step.length;
    // Marks after the code point make it a unit of several code points. Each code point is
    // decoded once: the one that ends the unit starts the next.
    bool joined = false;
    fold_detail::Step after{0, 0};
    while (end < n) {
      after = next(text, end);
      if (isPlain(after.c) || !joinsUnit(after.c)) break;
      end += after.length;
      after.length = 0;
      joined = true;
    }
    const std::size_t foldedBegin = out.size();
    bool same = true;
    if (!joined && isPlain(step.c)) {
      if (step.length == 1) {
        const char b = text[i];
        const bool upper = b >= 'A' && b <= 'Z';
        out.push_back(upper ? static_cast<char>(b - 'A' + 'a') : b);
        same = !upper;
      } else {
        out.append(text.data() + i, step.length);
      }
    } else if (step.c == 0xFFFD && step.length == 1) {
      out.append("\xEF\xBF\xBD");  // a byte that does not decode, and any marks after it
      if (joined) foldUnitSlow(text.substr(i + 1, end - i - 1), out);
    } else {
      foldUnitSlow(text.substr(i, end - i), out);
      same = out.size() - foldedBegin == end - i && text.compare(i, end - i, out, foldedBegin, end - i) == 0;
    }
    unit(i, end, foldedBegin, out.size(), same);
    i = end;
    if (i < n) step = after.length != 0 ? after : next(text, i);
  }
}

// The folded form of `text`.
[[nodiscard]] std::string foldedText(std::string_view text);

}  // namespace tomeliq
