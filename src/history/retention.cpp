#include "history/retention.h"

#include <map>
#include <tuple>
#include <utility>

namespace tomeliq {

std::vector<std::int64_t> snapshotsToRemove(std::span<const SnapshotAge> snapshots, std::int64_t nowMs) {
  std::vector<std::int64_t> out;
  // Per report and day in the thinned range: the latest snapshot so far (time, then id).
  std::map<std::pair<std::string, std::int64_t>, std::pair<std::int64_t, std::int64_t>> latest;
  for (const SnapshotAge& s : snapshots) {
    const std::int64_t age = nowMs - s.takenMs;
    if (age < kKeepAllMs) continue;
    if (age >= kKeepDailyMs) {
      out.push_back(s.id);
      continue;
    }
    auto [it, inserted] = latest.try_emplace({s.report, s.localDay}, s.takenMs, s.id);
    if (inserted) continue;
    if (std::tie(s.takenMs, s.id) > std::tie(it->second.first, it->second.second)) {
      out.push_back(it->second.second);
      it->second = {s.takenMs, s.id};
    } else {
      out.push_back(s.id);
    }
  }
  return out;
}

}  // namespace tomeliq
