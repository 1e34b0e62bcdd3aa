#include <chrono>

#include "search/file_stamp.h"

namespace tomeliq {

namespace {

// Longer than any file system's time granularity that matters here (FAT's is 2 s).
constexpr std::int64_t kSettleNs = 3'000'000'000;

}  // namespace

bool isSettled(const FileStamp& stamp, std::int64_t nowNs) noexcept {
  return nowNs - stamp.modifiedNs > kSettleNs;
}

std::int64_t fileClockNowNs() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace tomeliq
