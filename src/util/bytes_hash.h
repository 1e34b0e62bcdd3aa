#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tomeliq {

// A fast 64-bit hash of bytes (the XXH64 construction): tells whether two files hold the same
// bytes where their time stamps and sizes cannot, and whether a rewrite finished. Not a guard
// against anyone who wants a collision.
[[nodiscard]] std::uint64_t hashBytes(std::string_view bytes) noexcept;

}  // namespace tomeliq
