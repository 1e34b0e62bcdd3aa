#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// One of a font's family names with the language it is written for ("en", "ja",
// "zh-tw"), as fontconfig gives them side by side.
struct LocalizedFamily {
  std::string name;
  std::string lang;
};

// The one name a font is listed under: the name for the first of `userLangs` (the user's
// languages, most wanted first) that the font has one for, else its first name. A language
// matches when it is the same tag, letter case aside; failing that, when the two share their
// first subtag ("ja" and "ja-jp"). Empty when the font has no name.
[[nodiscard]] std::string familyNameFor(const std::vector<LocalizedFamily>& names,
                                        const std::vector<std::string>& userLangs);

}  // namespace tomeliq
