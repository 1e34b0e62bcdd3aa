#pragma once

#include <cstdint>
#include <string_view>

namespace tomeliq {

struct LineChanges {
  std::int64_t added = 0;    // lines of `after` that a shortest line diff inserts
  std::int64_t removed = 0;  // lines of `before` that it deletes
};

// The lines added and removed from `before` to `after`, by the length of their longest common
// subsequence of lines. A final line without a line break counts as a line.
[[nodiscard]] LineChanges lineChanges(std::string_view before, std::string_view after);

}  // namespace tomeliq
