#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// A real Gregorian date with the year 1900 to 9999.
[[nodiscard]] bool isValidDate(std::int64_t year, std::int64_t month, std::int64_t day) noexcept;

struct DateParts {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
  friend bool operator==(const DateParts&, const DateParts&) = default;
};

// "YYYY-MM-DD" (white space around it allowed) naming a real date, any year 0000 to 9999.
// Fails with "日付の形式が正しくありません (<text as given>): <what is wrong>".
[[nodiscard]] Result<DateParts> parseDateKey(std::string_view text);

// "%04d-%02d-%02d" and "%04d-%02d".
[[nodiscard]] std::string dailyDateKey(std::int64_t year, std::int64_t month, std::int64_t day);
[[nodiscard]] std::string monthKey(std::int64_t year, std::int64_t month);
// The same text, dailyDateKey when `daily`, else monthKey, written into `buffer` when the year
// has four digits (every report a scan meets) and into `spill` otherwise.
[[nodiscard]] std::string_view reportDateKey(bool daily, std::int64_t year, std::int64_t month, std::int64_t day,
                                             char (&buffer)[10], std::string& spill);

}  // namespace tomeliq
