/*
 * Breaks a time point into local calendar fields, filling the caller's own struct rather than
 * localtime's shared one.
 */
#include "util/local_time.h"

namespace tomeliq {

std::tm localTime(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

}  // namespace tomeliq
