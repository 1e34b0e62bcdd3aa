#include "search/line_matches.h"

#include <algorithm>

namespace tomeliq {

std::vector<std::size_t> matchingLineStarts(std::string_view folded, const TermFinders& terms) {
  std::vector<std::size_t> starts;
  for (const auto& finder : terms) {
    const std::size_t before = starts.size();
    std::size_t pos = finder->find(folded);
    while (pos != std::string_view::npos) {
      const std::size_t lineBreak = pos == 0 ? std::string_view::npos : folded.rfind('\n', pos - 1);
      starts.push_back(lineBreak == std::string_view::npos ? 0 : lineBreak + 1);
      // One hit per line: go on from the next line.
      const std::size_t lineEnd = folded.find('\n', pos + finder->term().size());
      if (lineEnd == std::string_view::npos) break;
      pos = finder->find(folded, lineEnd + 1);
    }
    if (before != 0 && starts.size() != before) {
      std::inplace_merge(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(before), starts.end());
    }
  }
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

}  // namespace tomeliq
