#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tomeliq {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4) of the bytes: a digest two different texts never share in practice, so
// a text can be recognised later without keeping it.
// Uses the processor's SHA instructions where it has them, several times faster.
[[nodiscard]] Sha256Digest sha256(std::string_view bytes);
// The same digest without them, as on a processor that lacks them.
[[nodiscard]] Sha256Digest sha256Portable(std::string_view bytes);

}  // namespace tomeliq
