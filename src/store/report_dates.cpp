/*
 * Checks calendar dates and converts between numbers and the "YYYY-MM-DD" and "YYYY-MM" keys.
 * Parsing goes from shape to digits to month to day, each step relying on the one before. The key
 * writers do not validate: numbers too wide for the fixed layout take a slower padded path instead
 * of failing.
 */
#include "store/report_dates.h"

#include <cstring>
#include <optional>

#include "store/zero_padded.h"
#include "util/unicode_space.h"

namespace tomeliq {

namespace {

// 2024 and 2000 are leap years, 1900 is not: it divides by 100 but not by 400.
bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12 already, as it indexes the table unchecked.
std::int64_t daysInMonth(std::int64_t year, std::int64_t month) {
  static constexpr std::int64_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return kDays[month - 1];
}

bool isCalendarDate(std::int64_t year, std::int64_t month, std::int64_t day) {
  // The month's range is tested first, which keeps daysInMonth inside its table.
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// Takes ASCII digits only, so a sign or a space gives nothing. Overflow is not checked: the
// callers pass four digits at most.
std::optional<std::int64_t> digitsValue(std::string_view s) {
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

bool isValidDate(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
  return year >= 1900 && year <= 9999 && isCalendarDate(year, month, day);
}

Result<DateParts> parseDateKey(std::string_view text) {
  auto refuse = [text](const char* reason) {
    std::string message = "日付の形式が正しくありません (";
    message.append(text).append("): ").append(reason);
    return fail(ErrorKind::invalidInput, std::move(message));
  };
  const std::string_view key = trimSpace(text);
  // The length comes first, so that positions 4 and 7 exist when they are read.
  if (key.size() != 10 || key[4] != '-' || key[7] != '-') return refuse("YYYY-MM-DD の形ではありません");
  const auto year = digitsValue(key.substr(0, 4));
  const auto month = digitsValue(key.substr(5, 2));
  const auto day = digitsValue(key.substr(8, 2));
  if (!year || !month || !day) return refuse("YYYY-MM-DD の形ではありません");
  if (*month < 1 || *month > 12) return refuse("月は 01 から 12 までです");
  // 2026-02-30 gets this far and is refused here.
  if (!isCalendarDate(*year, *month, *day)) return refuse("その月にない日です");
  return DateParts{*year, *month, *day};
}

// Every report of a scan gets a date key: the common case writes the digits directly.
std::string dailyDateKey(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Within these bounds each quotient below is a single digit: 2026 gives 2, 20 % 10 = 0, 202 % 10
  // = 2 and 6.
  if (year >= 0 && year <= 9999 && month >= 0 && month <= 99 && day >= 0 && day <= 99) {
    const char key[10] = {static_cast<char>('0' + year / 1000),     static_cast<char>('0' + year / 100 % 10),
                          static_cast<char>('0' + year / 10 % 10),  static_cast<char>('0' + year % 10),
                          '-',
                          static_cast<char>('0' + month / 10),      static_cast<char>('0' + month % 10),
                          '-',
                          static_cast<char>('0' + day / 10),        static_cast<char>('0' + day % 10)};
    return std::string(key, sizeof key);
  }
  std::string key;
  appendZeroPadded(key, year, 4);
  key.push_back('-');
  appendZeroPadded(key, month, 2);
  key.push_back('-');
  appendZeroPadded(key, day, 2);
  return key;
}

std::string monthKey(std::int64_t year, std::int64_t month) {
  std::string key;
  key.reserve(7);
  appendZeroPadded(key, year, 4);
  key.push_back('-');
  appendZeroPadded(key, month, 2);
  return key;
}

// The view returned points into `buffer` or `spill`, so it holds only while that one lives
// unchanged.
std::string_view reportDateKey(bool daily, std::int64_t year, std::int64_t month, std::int64_t day,
                               char (&buffer)[10], std::string& spill) {
  if (year >= 0 && year <= 9999 && month >= 0 && month <= 99 && day >= 0 && day <= 99) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const unsigned y = static_cast<unsigned>(year);
    // Two digits are copied at a time: for 2026, offset 40 holds "20" and offset 52 holds "26".
    std::memcpy(buffer, kPairs + 2 * (y / 100), 2);
    std::memcpy(buffer + 2, kPairs + 2 * (y % 100), 2);
    buffer[4] = '-';
    std::memcpy(buffer + 5, kPairs + 2 * month, 2);
    buffer[7] = '-';
    std::memcpy(buffer + 8, kPairs + 2 * day, 2);
    // The day is written in either case; a month key just ends the view before it.
    return std::string_view(buffer, daily ? 10 : 7);
  }
  spill = daily ? dailyDateKey(year, month, day) : monthKey(year, month);
  return spill;
}

}  // namespace tomeliq
