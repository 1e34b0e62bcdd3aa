#include "desktop/installed_fonts.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "desktop/font_source.h"
#include "util/unicode_case.h"
#include "util/unicode_space.h"

namespace tomeliq {
namespace {

// Tried in this order; letter case counts.
constexpr std::array<std::string_view, 13> kStyleSuffixes = {
    " Bold Italic", " SemiBold Italic", " Light Italic", " Medium Italic", " Regular",
    " Bold",        " Italic",          " Light",        " Semilight",     " Semibold",
    " Medium",      " Black",           " Thin",
};

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Drops a parenthesised group standing at the very end, with the ASCII white space around
// it ("Foo (Bar) (TrueType)" gives "Foo (Bar)"). The group runs from the first "(" after
// the last ")" before the closing one, as a leftmost regular-expression match would.
std::string_view withoutTrailingGroup(std::string_view name) {
  std::size_t end = name.size();
  while (end > 0 && isAsciiSpace(name[end - 1])) --end;
  if (end == 0 || name[end - 1] != ')') return name;
  const std::string_view inside = name.substr(0, end - 1);
  const std::size_t lastClose = inside.rfind(')');
  const std::size_t searchFrom = lastClose == std::string_view::npos ? 0 : lastClose + 1;
  std::size_t open = inside.find('(', searchFrom);
  if (open == std::string_view::npos) return name;
  while (open > 0 && isAsciiSpace(name[open - 1])) --open;
  return name.substr(0, open);
}

// Appends `name`, trimmed, unless it is empty or a letter-case twin of one already taken.
void appendFamily(std::vector<std::string>& result, std::unordered_set<std::string>& seen,
                  std::string_view name) {
  const std::string_view trimmed = trimSpace(name);
  if (trimmed.empty()) return;
  if (!seen.insert(toLowerUnicode(trimmed)).second) return;
  result.emplace_back(trimmed);
}

}  // namespace

const std::vector<std::string>& preferredFonts() {
  static const std::vector<std::string> fonts = {
      "Yu Gothic UI", "Yu Gothic",  "Meiryo",   "BIZ UDPGothic", "BIZ UDGothic",  "BIZ UDPMincho",
      "Yu Mincho",    "MS Gothic",  "MS Mincho", "Cascadia Mono", "Consolas",     "Segoe UI",
  };
  return fonts;
}

std::string trimFontStyleSuffix(std::string_view name) {
  bool cut = true;
  while (cut) {
    cut = false;
    for (std::string_view suffix : kStyleSuffixes) {
      if (suffix.size() < name.size() && name.ends_with(suffix)) {
        name = trimSpace(name.substr(0, name.size() - suffix.size()));
        cut = true;
        break;
      }
    }
  }
  return std::string(name);
}

std::vector<std::string> fontListFromRawNames(const std::vector<std::string>& rawNames, PreferredFonts preferred) {
  std::vector<std::string> families;
  for (const std::string& raw : rawNames) {
    std::string_view rest = withoutTrailingGroup(raw);
    while (true) {
      const std::size_t amp = rest.find('&');
      const std::string_view piece = trimSpace(rest.substr(0, amp));
      if (!piece.empty() && piece.front() != '@') {
        std::string family = trimFontStyleSuffix(piece);
        if (!family.empty()) families.push_back(std::move(family));
      }
      if (amp == std::string_view::npos) break;
      rest.remove_prefix(amp + 1);
    }
  }
  std::unordered_set<std::string> present;
  if (preferred == PreferredFonts::WhenInstalled) {
    for (const std::string& family : families) present.insert(toLowerUnicode(family));
  }
  std::vector<std::string> result;
  std::unordered_set<std::string> seen;
  for (const std::string& name : preferredFonts()) {
    if (preferred == PreferredFonts::Always || present.contains(toLowerUnicode(name))) appendFamily(result, seen, name);
  }
  // std::string compares its chars as unsigned, so this is byte order of the UTF-8.
  std::sort(families.begin(), families.end());
  for (const std::string& family : families) appendFamily(result, seen, family);
  return result;
}

std::vector<std::string> getInstalledFonts() { return fontListFromRawNames(systemFontNames(), kSystemPreferredFonts); }

}  // namespace tomeliq
