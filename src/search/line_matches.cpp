#include "search/line_matches.h"

#include <algorithm>

namespace tomeliq {

bool holdsTerm(std::string_view folded, std::string_view term) noexcept {
  return folded.find(term) != std::string_view::npos;
}

std::vector<std::size_t> matchingLineStarts(std::string_view folded, const std::vector<std::string>& terms) {
  std::vector<std::size_t> starts;
  for (const std::string& term : terms) {
    const std::size_t before = starts.size();
    std::size_t pos = folded.find(term);
    while (pos != std::string_view::npos) {
      const std::size_t lineBreak = pos == 0 ? std::string_view::npos : folded.rfind('\n', pos - 1);
      starts.push_back(lineBreak == std::string_view::npos ? 0 : lineBreak + 1);
      // One hit per line: go on from the next line.
      const std::size_t lineEnd = folded.find('\n', pos + term.size());
      if (lineEnd == std::string_view::npos) break;
      pos = folded.find(term, lineEnd + 1);
    }
    if (before != 0 && starts.size() != before) {
      std::inplace_merge(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(before), starts.end());
    }
  }
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

}  // namespace tomeliq
