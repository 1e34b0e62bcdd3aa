#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tomeliq {

// A 64-bit FNV-1a hash of the bytes as 16 lower-case hex digits. It finds candidate equal
// contents fast; the history compares the bytes themselves before it shares one content.
[[nodiscard]] std::string contentHash(std::string_view bytes);

// The same hash of bytes handed over piece by piece.
class ContentHasher {
 public:
  void feed(std::string_view piece) noexcept;
  [[nodiscard]] std::string text() const;

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace tomeliq
