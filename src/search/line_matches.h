#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// Where folded terms occur in folded text.

// Whether `folded` holds `term`.
[[nodiscard]] bool holdsTerm(std::string_view folded, std::string_view term) noexcept;

// The byte offsets of the starts of the lines of `folded` that hold any of `terms`,
// ascending, each line once. Lines end at '\n'.
[[nodiscard]] std::vector<std::size_t> matchingLineStarts(std::string_view folded,
                                                          const std::vector<std::string>& terms);

}  // namespace tomeliq
