/*
 * Chooses one of a font's names by language in two passes over userLangs, whole tags first and
 * first subtags second, and falls back to the first name listed.
 */
#include "desktop/font_family_name.h"

#include <algorithm>

namespace tomeliq {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Fontconfig writes "zh-tw", a locale "zh_TW": both are one tag.
bool sameTag(std::string_view a, std::string_view b) {
  auto same = [](char x, char y) {
    if (x == '_') x = '-';
    if (y == '_') y = '-';
    return lowerAscii(x) == lowerAscii(y);
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

// Without a separator find_first_of gives npos and the whole tag is kept; "zh_TW" gives "zh".
std::string_view primarySubtag(std::string_view tag) { return tag.substr(0, tag.find_first_of("-_")); }

}  // namespace

std::string familyNameFor(const std::vector<LocalizedFamily>& names, const std::vector<std::string>& userLangs) {
  if (names.empty()) return {};
  for (const std::string& want : userLangs) {
    if (want.empty()) continue;
    for (const LocalizedFamily& family : names) {
      if (sameTag(family.lang, want)) return family.name;
    }
  }
  for (const std::string& want : userLangs) {
    // An empty subtag would equal that of a family with an empty lang, so it is skipped.
    if (primarySubtag(want).empty()) continue;
    for (const LocalizedFamily& family : names) {
      if (sameTag(primarySubtag(family.lang), primarySubtag(want))) return family.name;
    }
  }
  return names.front().name;
}

}  // namespace tomeliq
