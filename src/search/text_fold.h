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

namespace fold_detail {

struct FoldedUnit {
  std::size_t end;  // the unit's end in the text
  bool same;        // it folded to its own bytes
  Step after;       // the code point at `end`, when decoded on the way (length 0 if not)
};

// Folds the unit that starts at `i` with the code point `step`, appending to `out`.
inline FoldedUnit foldUnitAt(std::string_view text, std::size_t i, Step step, std::string& out) {
  const std::size_t n = text.size();
  std::size_t end = i + step.length;
  // Marks after the code point make it a unit of several code points. Each code point is
  // decoded once: the one that ends the unit starts the next.
  bool joined = false;
  Step after{0, 0};
  // A line break takes no marks: a mark that starts a line is a unit of its own.
  while (end < n && step.c != '\n') {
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
    same = false;
    if (joined) foldUnitSlow(text.substr(i + 1, end - i - 1), out);
  } else {
    foldUnitSlow(text.substr(i, end - i), out);
    same = out.size() - foldedBegin == end - i && text.compare(i, end - i, out, foldedBegin, end - i) == 0;
  }
  return {end, same, after};
}

// Whether `step` read a byte that does not decode.
[[nodiscard]] inline bool undecodable(Step step) noexcept { return step.c == 0xFFFD && step.length == 1; }

}  // namespace fold_detail

// Folds `text` (bytes that do not decode fold to U+FFFD), appending to `out`, and calls
// `unit(origBegin, origEnd, foldedBegin, foldedEnd, same)` for every unit, with byte offsets
// into `text` and into `out`; `same` tells that the unit folded to its own bytes.
template <class UnitSink>
void foldText(std::string_view text, std::string& out, UnitSink&& unit) {
  const std::size_t n = text.size();
  if (n == 0) return;
  std::size_t i = 0;
  fold_detail::Step step = fold_detail::next(text, 0);
  while (i < n) {
    const std::size_t foldedBegin = out.size();
    const fold_detail::FoldedUnit u = fold_detail::foldUnitAt(text, i, step, out);
    unit(i, u.end, foldedBegin, out.size(), u.same);
    i = u.end;
    if (i < n) step = u.after.length != 0 ? u.after : fold_detail::next(text, i);
  }
}

// The same folding, faster for long texts: runs of code points that fold to themselves
// (ASCII but A-Z, kana and ideographs with no mark after them) are copied as they are and
// handed over whole, `sink.same(origBegin, origEnd)`; every other unit goes through the
// normaliser and is handed over as `sink.changed(origBegin, origEnd, foldedBegin, foldedEnd)`
// when it folded to other bytes. Stops early and returns false at the first byte that does
// not decode, for a caller that folds only valid UTF-8 this way.
template <class RunSink>
[[nodiscard]] bool foldValidText(std::string_view text, std::string& out, RunSink&& sink) {
  using fold_detail::isPlain;
  using fold_detail::next;
  const std::size_t n = text.size();
  const char* const data = text.data();
  std::size_t i = 0;
  while (i < n) {
    // A run of plain code points: each is a unit of its own, but the last when a mark follows.
    const std::size_t runBegin = i;
    std::size_t lastBegin = i;
    fold_detail::Step stop{0, 0};
    while (i < n) {
      const auto b = static_cast<unsigned char>(data[i]);
      if (b < 0x80) {
        if (b >= 'A' && b <= 'Z') break;
        lastBegin = i++;
        continue;
      }
      const fold_detail::Step s = next(text, i);
      if (!isPlain(s.c)) {
        stop = s;
        break;
      }
      lastBegin = i;
      i += s.length;
    }
    std::size_t runEnd = i;
    if (stop.length != 0 && runEnd > runBegin && joinsUnit(stop.c)) runEnd = lastBegin;
    if (runEnd > runBegin) {
      out.append(data + runBegin, runEnd - runBegin);
      sink.same(runBegin, runEnd);
    }
    if (runEnd >= n) break;
    const fold_detail::Step step = runEnd == i && stop.length != 0 ? stop : next(text, runEnd);
    if (fold_detail::undecodable(step)) return false;
    const std::size_t foldedBegin = out.size();
    const fold_detail::FoldedUnit u = fold_detail::foldUnitAt(text, runEnd, step, out);
    if (u.same) {
      sink.same(runEnd, u.end);
    } else {
      sink.changed(runEnd, u.end, foldedBegin, out.size());
    }
    i = u.end;
  }
  return true;
}

// The folded form of `text`.
[[nodiscard]] std::string foldedText(std::string_view text);

}  // namespace tomeliq
