#include "search/version_settled.h"

#include <chrono>

namespace tomeliq {

namespace {

// Longer than any file system's time granularity that matters here (FAT's is 2 s).
constexpr std::int64_t kSettleNs = 3'000'000'000;

}  // namespace

bool isSettled(const FileVersion& version, std::int64_t nowNs) noexcept {
  return nowNs - version.mtimeNs > kSettleNs;
}

std::int64_t fileClockNowNs() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<FileVersion> versionIfAny(const std::string& path) {
  auto version = fileVersionOf(path);
  if (!version) return std::nullopt;
  return *version;
}

}  // namespace tomeliq
