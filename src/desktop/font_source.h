#pragma once

#include <string>
#include <vector>

#include "desktop/installed_fonts.h"

namespace tomeliq {

// The raw font names of this system, before any cleanup: on Windows the value names of
// the Fonts registry key (all users first, then the user's own), on Linux one family name
// of every font fontconfig knows (the one for the user's language, else the first). A
// source that cannot be read gives nothing.
[[nodiscard]] std::vector<std::string> systemFontNames();

// How the preferred families join this system's list: always on Windows, only where
// installed on Linux.
extern const PreferredFonts kSystemPreferredFonts;

}  // namespace tomeliq
