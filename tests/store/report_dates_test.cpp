/*
 * Checks the date helpers with tables of inputs and expected results. Validation takes real
 * calendar dates of the years 1900 to 9999, while parsing a key also takes earlier years, down to
 * 0000. Printing a key checks nothing and pads whatever numbers it is given, so validation has to
 * come from elsewhere.
 */
#include "store/report_dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tomeliq {
namespace {

TEST(IsValidDate, GregorianDatesFrom1900To9999) {
  struct Row {
    std::int64_t y, m, d;
    bool want;
  };
  // Covers both century rules: 2000 divides by 400 and has a February 29, while 1900 does not. The
  // years 1899 and 10000 lie just outside the range.
  const Row rows[] = {
      {2024, 2, 29, true},  {2026, 2, 29, false}, {2000, 2, 29, true},  {1900, 2, 29, false},
      {2026, 4, 31, false}, {2026, 4, 30, true},  {2026, 12, 31, true}, {2026, 1, 31, true},
      {1899, 12, 31, false}, {1900, 1, 1, true},  {9999, 12, 31, true}, {10000, 1, 1, false},
      {2026, 0, 1, false},  {2026, 13, 1, false}, {2026, 6, 0, false},  {2026, 6, 32, false},
      {2026, -1, 10, false}, {-2026, 1, 1, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(isValidDate(r.y, r.m, r.d), r.want) << r.y << "-" << r.m << "-" << r.d;
  }
}

TEST(ParseDateKey, AcceptsPaddedRealDates) {
  struct Row {
    std::string in;
    DateParts want;
  };
  // Surrounding blanks are dropped before parsing, including the full-width space U+3000 and the
  // line feed.
  const Row rows[] = {
      {"2026-12-20", {2026, 12, 20}},
      {"  2026-12-20\u3000\n", {2026, 12, 20}},
      {"0000-02-29", {0, 2, 29}},  // year 0 is a leap year and accepted here
      {"1899-12-31", {1899, 12, 31}},
      {"9999-12-31", {9999, 12, 31}},
  };
  for (const Row& row : rows) {
    auto got = parseDateKey(row.in);
    ASSERT_TRUE(got) << row.in << ": " << got.error().message;
    EXPECT_EQ(*got, row.want) << row.in;
  }
}

TEST(ParseDateKey, RefusesOtherTextsQuotingThemAsGiven) {
  // Full-width digits, a sign in place of a digit and a blank inside the key are refused; parsing
  // does not repair them.
  for (const char* bad : {"2026-1-05", "2026/12/20", "2026-13-01", "2026-02-30", "2026-00-10", "2026-12-00",
                          "", "  ", "20261220", "2026-12-20T00", "２０２６-12-20", "+026-12-20", "2026-12-2x",
                          "10000-01-01", "2026- 1-05"}) {
    auto got = parseDateKey(bad);
    ASSERT_FALSE(got) << bad;
    const std::string prefix = std::string("日付の形式が正しくありません (") + bad + "): ";
    EXPECT_TRUE(got.error().message.starts_with(prefix)) << got.error().message;
    // Something must follow the quoted text, but the wording of the reason is left open.
    EXPECT_GT(got.error().message.size(), prefix.size()) << "the reason is missing for " << bad;
  }
  // The blanks are dropped for parsing alone; the message quotes the text with them.
  EXPECT_TRUE(parseDateKey(" 2026-02-30 ").error().message.starts_with("日付の形式が正しくありません ( 2026-02-30 ): "));
}

TEST(DateKeys, PrintLikeZeroPaddedDecimals) {
  struct Row {
    std::int64_t y, m, d;
    std::string daily, month;
  };
  // Year, month and day have minimum widths of 4, 2 and 2. The smallest 64-bit number has no
  // positive counterpart, so code that negates before printing would overflow on it.
  const Row rows[] = {
      {2026, 1, 5, "2026-01-05", "2026-01"},
      {1, 12, 31, "0001-12-31", "0001-12"},
      {0, 0, 0, "0000-00-00", "0000-00"},
      {12345, 123, 7, "12345-123-07", "12345-123"},  // wider numbers are not cut
      {-5, -1, 3, "-005--1-03", "-005--1"},          // the sign counts toward the width
      {INT64_MIN, 1, 1, "-9223372036854775808-01-01", "-9223372036854775808-01"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(dailyDateKey(r.y, r.m, r.d), r.daily);
    EXPECT_EQ(monthKey(r.y, r.m), r.month);
  }
}

}  // namespace
}  // namespace tomeliq
