#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tomeliq {

// "md" for md, .md, " .MD " and the like; "txt" for everything else.
[[nodiscard]] std::string normalizeExt(std::string_view ext);

// A title safe to put in a file name: path separators, reserved characters and control
// characters deleted, outer white space trimmed, trailing dots and spaces removed.
[[nodiscard]] std::string sanitizeTitle(std::string_view title);

// "MMDD-<title>.<ext>", or "MMDD.<ext>" when the sanitised title is empty.
[[nodiscard]] std::string buildDailyFileName(std::int64_t month, std::int64_t day, std::string_view title,
                                             std::string_view ext);
// "MM-月報.<ext>".
[[nodiscard]] std::string buildMonthlyFileName(std::int64_t month, std::string_view ext);

// The names the store recognises, matched whole, case-sensitively, ASCII digits only.
// A year folder: exactly four digits; gives their number.
[[nodiscard]] std::optional<std::int64_t> matchYearFolder(std::string_view name) noexcept;

// A daily report: MMDD, optionally "-" and a non-empty title, then ".txt" or ".md".
// The title is everything between the hyphen and the final extension.
struct DailyName {
  std::int64_t month = 0;
  std::int64_t day = 0;
  std::string_view title;  // empty when the name has none; points into the matched name
  std::string_view ext;    // "txt" or "md", a static text
};
[[nodiscard]] std::optional<DailyName> matchDailyName(std::string_view name) noexcept;

// A monthly report: MM, "-月報", then ".txt" or ".md".
struct MonthlyName {
  std::int64_t month = 0;
  std::string_view ext;  // "txt" or "md", a static text
};
[[nodiscard]] std::optional<MonthlyName> matchMonthlyName(std::string_view name) noexcept;

}  // namespace tomeliq
