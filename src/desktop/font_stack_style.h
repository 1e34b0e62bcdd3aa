#pragma once

#include <string>
#include <string_view>

namespace tomeliq {

// The page reads the family to put first in its font lists from the custom property
// `--system-font`, which only the shell sets; unset, each list keeps its own first family.
inline constexpr std::string_view kSystemFontProperty = "--system-font";

// The style sheet that sets `--system-font` to `family`, quoted as a CSS string; empty for
// no family.
[[nodiscard]] std::string fontStackStyleSheet(std::string_view family);

}  // namespace tomeliq
