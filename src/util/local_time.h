#pragma once

#include <chrono>
#include <ctime>

namespace tomeliq {

// The calendar fields of `now` in the local time zone.
[[nodiscard]] std::tm localTime(std::chrono::system_clock::time_point now);

}  // namespace tomeliq
