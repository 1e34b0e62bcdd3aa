#pragma once

#include <string_view>

namespace tomeliq {

// The backend's one white-space set: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000. The page keeps its own, different set.
[[nodiscard]] bool isSpace(char32_t c) noexcept;

// `text` without leading and trailing white space of that set. Bytes that are not valid
// UTF-8 are never white space, so a malformed sequence stops the trim and stays in the result.
[[nodiscard]] std::string_view trimSpace(std::string_view text) noexcept;

}  // namespace tomeliq
