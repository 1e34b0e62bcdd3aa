#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// The families that head every font list, in this order, installed or not.
// The first is the default font of the settings.
[[nodiscard]] const std::vector<std::string>& preferredFonts();

// Cuts trailing style words (" Bold", " Italic", ...) off a family name, one after
// another, as long as something is left: "Segoe UI Semibold Italic" gives "Segoe UI".
[[nodiscard]] std::string trimFontStyleSuffix(std::string_view name);

// Whether a preferred family heads the list when the system's names lack it.
enum class PreferredFonts {
  Always,         // Windows, whose own families they are
  WhenInstalled,  // Linux: a family the list offers is one the system can draw
};

// The font list built from the system's raw font names (registry value names such
// as "MS Gothic & MS PGothic (TrueType)", or fontconfig family names): the preferred
// families first (all of them, or those among the names), then every other family once,
// in ascending byte order, letter-case twins counted as one. Never empty with Always.
[[nodiscard]] std::vector<std::string> fontListFromRawNames(const std::vector<std::string>& rawNames,
                                                            PreferredFonts preferred = PreferredFonts::Always);

// The font list of this system, read afresh on every call, the preferred families as
// this system's source takes them. When the source cannot be read, the preferred
// families alone on Windows, nothing on Linux.
[[nodiscard]] std::vector<std::string> getInstalledFonts();

}  // namespace tomeliq
