#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace tomeliq {

// The longest query accepted, in characters (code points).
inline constexpr std::size_t kMaxQueryLength = 256;

// The query's terms in the search's normal form, split at the store's white space
// (U+3000 included), each term once, in the order typed. White space alone gives no
// terms. A query longer than kMaxQueryLength is refused with the message the user reads.
[[nodiscard]] Result<std::vector<std::string>> parseSearchQuery(std::string_view query);

}  // namespace tomeliq
