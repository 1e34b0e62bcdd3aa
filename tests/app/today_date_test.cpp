/*
 * Checks that a point in time becomes the calendar date of the local time zone, on both sides of
 * midnight.
 */
#include <ctime>

#include <gtest/gtest.h>

#include "app/today_date.h"
#include "test_env.h"

namespace tomeliq {
namespace {

TEST(LocalDateKey, IsTheDateInTheLocalTimeZone) {
  struct Row {
    // A POSIX TZ value counts westward, so JST-9 is nine hours ahead of UTC and EST5 five behind.
    const char* tz;
    std::time_t at;
    const char* want;
  };
  // 1767538800 is 2026-01-04 15:00:00 UTC, which is midnight 2026-01-05 in UTC+9.
  const Row rows[] = {
      {"UTC0", 1767538800, "2026-01-04"},
      {"JST-9", 1767538800, "2026-01-05"},
      {"JST-9", 1767538799, "2026-01-04"},
      {"JST-9", 1767538801, "2026-01-05"},
      {"EST5", 1767538800, "2026-01-04"},
      {"EST5", 1767589200, "2026-01-05"},  // 2026-01-05 05:00 UTC, local midnight in UTC-5
      {"UTC0", 951782400, "2000-02-29"},
      {"UTC0", 0, "1970-01-01"},
  };
  for (const Row& r : rows) {
    // Scoped to one row, so TZ is restored before the final tzset rereads it.
    ScopedEnv env;
    env.set("TZ", r.tz);
    ::tzset();
    EXPECT_EQ(localDateKey(std::chrono::system_clock::from_time_t(r.at)), r.want) << r.tz << " " << r.at;
  }
  ::tzset();
}

}  // namespace
}  // namespace tomeliq
