#include "store/report_names.h"

#include <cstdio>

#include "util/unicode_space.h"

namespace tomeliq {

namespace {

constexpr std::string_view kMonthlyMark = "-月報";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::int64_t twoDigits(std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); }

// The extension that ends `name` (".txt" or ".md"), or empty when it is neither.
std::string_view reportExtension(std::string_view name) {
  if (name.ends_with(".txt")) return "txt";
  if (name.ends_with(".md")) return "md";
  return {};
}

// Characters a title may not carry into a file name: separators, the reserved characters of
// Windows names, and every control character.
bool isForbiddenInTitle(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x20) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string normalizeExt(std::string_view ext) {
  std::string_view t = trimSpace(ext);
  if (t.starts_with('.')) t.remove_prefix(1);
  // Only "md" in any letter case gives md; no code point outside ASCII lower-cases to an
  // ASCII 'm' or 'd', so an ASCII comparison gives the same answer as a Unicode one.
  if (t.size() == 2 && (t[0] == 'm' || t[0] == 'M') && (t[1] == 'd' || t[1] == 'D')) return "md";
  return "txt";
}

std::string sanitizeTitle(std::string_view title) {
  // The deleted characters are all ASCII, and ASCII bytes never occur inside a multi-byte
  // UTF-8 sequence, so deleting bytes keeps the rest of the text intact.
  std::string kept;
  kept.reserve(title.size());
  for (char c : title) {
    if (!isForbiddenInTitle(c)) kept.push_back(c);
  }
  std::string_view t = trimSpace(kept);
  while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.remove_suffix(1);
  return std::string(t);
}

std::string buildDailyFileName(std::int64_t month, std::int64_t day, std::string_view title, std::string_view ext) {
  const std::string cleanTitle = sanitizeTitle(title);
  const std::string cleanExt = normalizeExt(ext);
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "%02lld%02lld", static_cast<long long>(month), static_cast<long long>(day));
  std::string name(prefix);
  if (!cleanTitle.empty()) name.append("-").append(cleanTitle);
  name.append(".").append(cleanExt);
  return name;
}

std::string buildMonthlyFileName(std::int64_t month, std::string_view ext) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%02lld", static_cast<long long>(month));
  std::string name(prefix);
  name.append(kMonthlyMark).append(".").append(normalizeExt(ext));
  return name;
}

std::optional<std::int64_t> matchYearFolder(std::string_view name) noexcept {
  if (name.size() != 4) return std::nullopt;
  std::int64_t year = 0;
  for (char c : name) {
    if (!isDigit(c)) return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return year;
}

std::optional<DailyName> matchDailyName(std::string_view name) noexcept {
  if (name.size() < 7) return std::nullopt;  // shortest: MMDD.md
  for (std::size_t i = 0; i < 4; ++i) {
    if (!isDigit(name[i])) return std::nullopt;
  }
  const std::string_view ext = reportExtension(name);
  if (ext.empty()) return std::nullopt;
  // What lies between the digits and ".<ext>": nothing, or "-" and a title of any bytes.
  const std::string_view middle = name.substr(4, name.size() - 4 - ext.size() - 1);
  std::string_view title;
  if (!middle.empty()) {
    if (middle.size() < 2 || middle[0] != '-') return std::nullopt;
    title = middle.substr(1);
  }
  // Built once, in the returned value: the scan matches every name of every year folder.
  return DailyName{twoDigits(name.substr(0, 2)), twoDigits(name.substr(2, 2)), title, ext};
}

std::optional<MonthlyName> matchMonthlyName(std::string_view name) noexcept {
  if (name.size() < 2 || !isDigit(name[0]) || !isDigit(name[1])) return std::nullopt;
  std::string_view rest = name.substr(2);
  if (!rest.starts_with(kMonthlyMark)) return std::nullopt;
  rest.remove_prefix(kMonthlyMark.size());
  if (rest == ".txt") return MonthlyName{twoDigits(name), "txt"};
  if (rest == ".md") return MonthlyName{twoDigits(name), "md"};
  return std::nullopt;
}

}  // namespace tomeliq
