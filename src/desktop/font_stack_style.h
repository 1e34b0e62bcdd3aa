#pragma once

#include <string>
#include <string_view>

namespace tomeliq {

// The page takes its font lists from the custom properties `--system-fonts` (text) and
// `--system-mono-fonts` (code), which only the shell sets; unset, each list names Windows'
// families.

// The style sheet that sets both lists to `family` (quoted as a CSS string), the code's list
// after the generic monospace; empty for no family.
[[nodiscard]] std::string fontStackStyleSheet(std::string_view family);

}  // namespace tomeliq
