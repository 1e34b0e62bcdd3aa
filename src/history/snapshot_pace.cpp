#include "history/snapshot_pace.h"

namespace tomeliq {

bool SnapshotPace::wantsSnapshot(std::string_view reportKey, std::string_view previous, ReplaceReason reason,
                                 Clock::time_point now) const {
  if (reason == ReplaceReason::keepAll) return true;
  const auto it = seen_.find(reportKey);
  if (it == seen_.end() || !it->second.snapshotTaken) return true;
  const Seen& s = it->second;
  if (s.wroteOnce && previous != s.lastWritten) return true;
  return now - s.lastSnapshot >= kInterval;
}

void SnapshotPace::tookSnapshot(std::string_view reportKey, Clock::time_point now) {
  Seen& s = seen_[std::string(reportKey)];
  s.snapshotTaken = true;
  s.lastSnapshot = now;
}

void SnapshotPace::wrote(std::string_view reportKey, std::string_view content) {
  Seen& s = seen_[std::string(reportKey)];
  s.lastWritten.assign(content);
  s.wroteOnce = true;
}

}  // namespace tomeliq
