#pragma once

#include <string>
#include <string_view>

namespace tomeliq {

// A 64-bit FNV-1a hash of the bytes as 16 lower-case hex digits. It finds candidate equal
// contents fast; the history compares the bytes themselves before it shares one content.
[[nodiscard]] std::string contentHash(std::string_view bytes);

}  // namespace tomeliq
