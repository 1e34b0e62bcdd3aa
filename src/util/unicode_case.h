#pragma once

#include <string>
#include <string_view>

namespace tomeliq {

// `text` in lower case by the Unicode simple case mapping, one code point to one code
// point. Bytes that are not valid UTF-8 are kept as they are.
[[nodiscard]] std::string toLowerUnicode(std::string_view text);

// The lower-case form of one code point; the platform's case tables (utf8proc here,
// the invariant locale on Windows). Used by toLowerUnicode.
[[nodiscard]] char32_t lowerCodePoint(char32_t c) noexcept;

}  // namespace tomeliq
