#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tomeliq {

// A fast 64-bit hash of bytes (the XXH3 construction, 64 bits, seed 0): tells whether two files
// hold the same bytes where their time stamps and sizes cannot. Versions and the memo of
// encodings carry it in memory and to the page, which only compares it; nothing keeps it on
// disk, so a later release may choose another. Not a guard against anyone who wants a collision.
[[nodiscard]] std::uint64_t hashBytes(std::string_view bytes) noexcept;

// A hash that stays the same from release to release (the XXH64 construction, seed 0), for what
// goes into names on disk: whether a rewrite that a crash cut off had finished, told by the next
// start, whichever release it runs.
[[nodiscard]] std::uint64_t stableHashBytes(std::string_view bytes) noexcept;

}  // namespace tomeliq
