#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// About how many characters of a long line a hit shows, around its first match.
inline constexpr std::size_t kExcerptLength = 200;

// One line as a hit shows it.
struct LineExcerpt {
  std::string text;  // the line, or its stretch around the first match between "…" marks
  std::vector<std::array<std::int64_t, 2>> matches;  // UTF-16 [start, end) into text
  std::int64_t column = 0;  // UTF-16 start of the first match in the whole line
  std::int64_t length = 0;  // UTF-16 length of the first match
};

// Finds every occurrence of the folded `terms` in `line` (no line break; a byte that does not
// decode counts as one U+FFFD and is shown as one) by
// folding it, and gives the matches in the line as written: a match that begins or ends
// inside a unit that folded to several characters (㍿ to 株式会社) covers the whole unit.
// Overlapping matches are merged. No match gives an excerpt without matches.
[[nodiscard]] LineExcerpt excerptLine(std::string_view line, const std::vector<std::string>& terms);

}  // namespace tomeliq
