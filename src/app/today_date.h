#pragma once

#include <chrono>
#include <string>

namespace tomeliq {

// The calendar date of `now` in the local time zone, as YYYY-MM-DD.
[[nodiscard]] std::string localDateKey(std::chrono::system_clock::time_point now);

}  // namespace tomeliq
