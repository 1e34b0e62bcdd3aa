#pragma once

#include <array>
#include <cstddef>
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

// sha256 of bytes handed over piece by piece, wherever they are cut: a large file's digest
// without reading it whole.
class Sha256Hasher {
 public:
  Sha256Hasher() noexcept;
  void feed(std::string_view piece) noexcept;
  [[nodiscard]] Sha256Digest digest() const noexcept;

 private:
  std::uint32_t h_[8];
  unsigned char block_[64];  // the start of a block the next piece finishes
  std::size_t held_ = 0;
  std::uint64_t total_ = 0;
  bool instructions_;
};

}  // namespace tomeliq
