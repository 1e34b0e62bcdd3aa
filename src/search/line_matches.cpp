/*
 * Finds the lines of a folded text that hold a search term, as ascending start offsets. Each term
 * is searched on its own, and its offsets are merged into the result so far.
 */
#include "search/line_matches.h"

#include <algorithm>
#include <iterator>

namespace tomeliq {

std::vector<std::size_t> lineStartsOf(std::string_view folded, const TermFinder& term) {
  std::vector<std::size_t> starts;
  std::size_t pos = term.find(folded);
  while (pos != std::string_view::npos) {
    // At pos 0, pos - 1 would wrap around and rfind would search the whole text.
    const std::size_t lineBreak = pos == 0 ? std::string_view::npos : folded.rfind('\n', pos - 1);
    // In "ab\ncd" a match at 4 finds the break at 2, so the line starts at 3.
    starts.push_back(lineBreak == std::string_view::npos ? 0 : lineBreak + 1);
    // One hit per line: go on from the next line.
    const std::size_t lineEnd = folded.find('\n', pos + term.term().size());
    if (lineEnd == std::string_view::npos) break;
    pos = term.find(folded, lineEnd + 1);
  }
  return starts;
}

void mergeLineStarts(std::vector<std::size_t>& starts, const std::vector<std::size_t>& more) {
  if (starts.empty()) {
    starts = more;
    return;
  }
  std::vector<std::size_t> merged;
  merged.reserve(starts.size() + more.size());
  // Needs both inputs ascending; an offset in both is kept once.
  std::set_union(starts.begin(), starts.end(), more.begin(), more.end(), std::back_inserter(merged));
  starts = std::move(merged);
}

std::vector<std::size_t> matchingLineStarts(std::string_view folded, const TermFinders& terms) {
  std::vector<std::size_t> starts;
  for (const auto& term : terms) mergeLineStarts(starts, lineStartsOf(folded, *term));
  return starts;
}

}  // namespace tomeliq
