#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tomeliq {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4) of the bytes: a digest two different texts never share in practice, so
// a text can be recognised later without keeping it.
[[nodiscard]] Sha256Digest sha256(std::string_view bytes);

}  // namespace tomeliq
