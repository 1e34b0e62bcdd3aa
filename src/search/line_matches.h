#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "search/term_finder.h"

namespace tomeliq {

using TermFinders = std::vector<std::unique_ptr<TermFinder>>;

// The byte offsets of the starts of the lines of `folded` (lines end at '\n') that hold
// the term, ascending, each line once.
[[nodiscard]] std::vector<std::size_t> lineStartsOf(std::string_view folded, const TermFinder& term);

// The same for lines holding any of the terms.
[[nodiscard]] std::vector<std::size_t> matchingLineStarts(std::string_view folded, const TermFinders& terms);

// Adds the ascending `more` to the ascending `starts`, keeping each offset once.
void mergeLineStarts(std::vector<std::size_t>& starts, const std::vector<std::size_t>& more);

}  // namespace tomeliq
