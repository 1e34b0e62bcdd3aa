#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tomeliq {

// One stored snapshot as retention sees it.
struct SnapshotAge {
  std::int64_t id = 0;
  std::string report;       // data folder and report key: snapshots of one report share it
  std::int64_t takenMs = 0;  // milliseconds since the epoch
  std::int64_t localDay = 0;  // the day it was taken, in local time, as any increasing day number
};

inline constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
inline constexpr std::int64_t kKeepAllMs = 7 * kDayMs;
inline constexpr std::int64_t kKeepDailyMs = 90 * kDayMs;

// The ids to remove at `nowMs`: every snapshot younger than seven days stays; from seven to
// ninety days, only the latest of each report's day stays; ninety days and older all go. A
// report whose file was deleted is treated the same, so its snapshots last ninety days.
[[nodiscard]] std::vector<std::int64_t> snapshotsToRemove(std::span<const SnapshotAge> snapshots,
                                                          std::int64_t nowMs);

}  // namespace tomeliq
