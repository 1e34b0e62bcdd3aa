/*
 * Turns a line and its folded search terms into the text a hit shows. Matches are found in the
 * folded line and mapped back to byte ranges of the original; these become code point indexes,
 * which choose the stretch to show, and then UTF-16 offsets. Column and length count in the whole
 * line, the match pairs in the excerpt with its leading mark.
 */
#include "search/line_excerpt.h"

#include <algorithm>

#include "search/text_fold.h"
#include "util/json_text.h"

namespace tomeliq {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
// How much of the excerpt goes before the first match.
constexpr std::size_t kLeadLength = kExcerptLength / 4;

// Ties a byte range of the line to the bytes it folded to, both half-open.
struct Unit {
  std::size_t origBegin, origEnd, foldBegin, foldEnd;
};

struct ByteRange {
  std::size_t begin, end;
};

// Byte ranges in `line` of every occurrence of the terms, merged and ascending.
std::vector<ByteRange> matchRanges(std::string_view line, const std::vector<std::string>& terms) {
  std::string folded;
  std::vector<Unit> units;
  foldText(line, folded, [&](std::size_t ob, std::size_t oe, std::size_t fb, std::size_t fe, bool) {
    // Without units that fold to nothing, each foldBegin is distinct for the searches below.
    if (fe > fb) units.push_back({ob, oe, fb, fe});
  });
  std::vector<ByteRange> ranges;
  for (const std::string& term : terms) {
    // An empty term would be found at every position and never move pos on.
    if (term.empty()) continue;
    for (std::size_t pos = folded.find(term); pos != std::string::npos; pos = folded.find(term, pos + term.size())) {
      const std::size_t end = pos + term.size();
      // The unit holding the match's first byte, and the one holding its last.
      auto first = std::upper_bound(units.begin(), units.end(), pos,
                                    [](std::size_t p, const Unit& u) { return p < u.foldBegin; });
      // Looks up end - 1 because end may already belong to the next unit: with units starting at
      // 0, 3 and 5, a match [3, 5) must end with the unit at 3.
      auto last = std::upper_bound(units.begin(), units.end(), end - 1,
                                   [](std::size_t p, const Unit& u) { return p < u.foldBegin; });
      if (first == units.begin() || last == units.begin()) continue;  // not reached
      ranges.push_back({std::prev(first)->origBegin, std::prev(last)->origEnd});
    }
  }
  std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
    return a.begin < b.begin || (a.begin == b.begin && a.end > b.end);
  });
  std::vector<ByteRange> merged;
  for (const ByteRange& r : ranges) {
    // Ranges that only touch stay apart: [0, 3) and [2, 5) become [0, 5), while [5, 7) remains its
    // own match.
    if (!merged.empty() && r.begin < merged.back().end) {
      merged.back().end = std::max(merged.back().end, r.end);
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

}  // namespace

LineExcerpt excerptLine(std::string_view line, const std::vector<std::string>& terms) {
  const std::vector<ByteRange> ranges = matchRanges(line, terms);

  // Each code point's byte offset and UTF-16 offset, with one more entry for the end.
  std::vector<std::size_t> byteAt;
  std::vector<std::int64_t> utf16At;
  byteAt.reserve(line.size() + 1);
  utf16At.reserve(line.size() + 1);
  std::int64_t units16 = 0;
  for (std::size_t i = 0; i < line.size();) {
    const fold_detail::Step step = fold_detail::next(line, i);
    byteAt.push_back(i);
    utf16At.push_back(units16);
    // Code points from U+10000 up take a surrogate pair.
    units16 += step.c >= 0x10000 ? 2 : 1;
    i += step.length;
  }
  // The end entry lets a match that reaches the line's end be looked up, and makes byteAt[to]
  // valid when to equals codePoints.
  byteAt.push_back(line.size());
  utf16At.push_back(units16);
  const std::size_t codePoints = byteAt.size() - 1;
  auto indexOfByte = [&](std::size_t byte) {
    return static_cast<std::size_t>(std::lower_bound(byteAt.begin(), byteAt.end(), byte) - byteAt.begin());
  };

  LineExcerpt out;
  std::size_t from = 0, to = codePoints;
  if (!ranges.empty()) {
    const std::size_t firstBegin = indexOfByte(ranges.front().begin);
    out.column = utf16At[firstBegin];
    out.length = utf16At[indexOfByte(ranges.front().end)] - out.column;
    if (codePoints > kExcerptLength) {
      // The window slides back at the line's end to stay full: with 1000 code points and a match
      // at 980, from is first 930, to becomes 1000, and from ends as 800.
      from = firstBegin > kLeadLength ? firstBegin - kLeadLength : 0;
      to = std::min(codePoints, from + kExcerptLength);
      from = to - kExcerptLength;
    }
  } else if (codePoints > kExcerptLength) {
    to = kExcerptLength;
  }

  const bool cutBefore = from > 0, cutAfter = to < codePoints;
  if (cutBefore) out.text.append(kEllipsis);
  out.text.append(toValidUtf8(line.substr(byteAt[from], byteAt[to] - byteAt[from])));
  if (cutAfter) out.text.append(kEllipsis);

  // U+2026 is one UTF-16 unit.
  const std::int64_t shift = (cutBefore ? 1 : 0) - utf16At[from];
  for (const ByteRange& r : ranges) {
    // Matches are clipped to the window, and those wholly outside are dropped. In that example,
    // with one UTF-16 unit per code point, shift is -799 and the match at 980 lands at 181.
    const std::size_t b = std::max(indexOfByte(r.begin), from);
    const std::size_t e = std::min(indexOfByte(r.end), to);
    if (b >= e) continue;
    out.matches.push_back({utf16At[b] + shift, utf16At[e] + shift});
  }
  return out;
}

}  // namespace tomeliq
