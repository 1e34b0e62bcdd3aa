/*
 * Reads a clock time as local calendar fields and formats them as a date key.
 */
#include "app/today_date.h"

#include "store/report_dates.h"
#include "util/local_time.h"

namespace tomeliq {

std::string localDateKey(std::chrono::system_clock::time_point now) {
  const std::tm local = localTime(now);
  // std::tm counts years from 1900 and months from 0, so 124 and 6 become 2024 and 7.
  return dailyDateKey(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace tomeliq
