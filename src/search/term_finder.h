#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tomeliq {

// Finds one folded term in folded texts. Made once per search and used on every report:
// UTF-8 Japanese shares its lead bytes, so a search that scans for the first byte stops at
// nearly every character; this one skips ahead.
class TermFinder {
 public:
  explicit TermFinder(std::string term);
  TermFinder(const TermFinder&) = delete;
  TermFinder& operator=(const TermFinder&) = delete;

  [[nodiscard]] const std::string& term() const noexcept { return term_; }
  // The offset of the first occurrence at or after `from`, or npos.
  [[nodiscard]] std::size_t find(std::string_view text, std::size_t from = 0) const;
  [[nodiscard]] bool in(std::string_view text) const { return find(text) != std::string_view::npos; }

 private:
  std::string term_;
  std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
};

}  // namespace tomeliq
