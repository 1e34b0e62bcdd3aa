#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "search/term_finder.h"

namespace tomeliq {

using TermFinders = std::vector<std::unique_ptr<TermFinder>>;

// The byte offsets of the starts of the lines of `folded` that hold any of the terms,
// ascending, each line once. Lines end at '\n'.
[[nodiscard]] std::vector<std::size_t> matchingLineStarts(std::string_view folded, const TermFinders& terms);

}  // namespace tomeliq
