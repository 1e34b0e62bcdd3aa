#include "app/today_date.h"

#include <ctime>

#include "store/report_dates.h"

namespace tomeliq {

std::string localDateKey(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return dailyDateKey(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace tomeliq
