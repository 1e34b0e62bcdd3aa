/*
 * Plans what each replace of a report keeps, from what this session last wrote to it. The overload
 * taking a text wraps its hash in a callback and leaves the decision to the other, which then
 * records the new text for the next call.
 */
#include "history/snapshot_pace.h"

namespace tomeliq {

SnapshotPace::Plan SnapshotPace::replacing(std::string_view reportKey, std::string_view previous,
                                           std::string_view next, ReplaceReason reason, Clock::time_point now) {
  return replacing(reportKey, previous.size(), [&] { return sha256(previous); }, next, reason, now);
}

SnapshotPace::Plan SnapshotPace::replacing(std::string_view reportKey, std::size_t previousSize,
                                           const std::function<Sha256Digest()>& previousDigest,
                                           std::string_view next, ReplaceReason reason, Clock::time_point now) {
  auto it = seen_.find(reportKey);
  if (it == seen_.end()) it = seen_.emplace(std::string(reportKey), Seen{}).first;
  Seen& s = it->second;
  // The digest is asked for only when a window exists and the lengths match, which spares hashing
  // in the other cases.
  const bool ours = s.window != 0 && previousSize == s.lastLength && previousDigest() == s.lastDigest;
  Plan plan;
  // Nothing to go back to in an empty file.
  plan.keepPrevious = previousSize != 0 && (reason == ReplaceReason::keepAll || !ours);
  plan.newWindow = plan.keepPrevious || s.window == 0 || now - s.windowStart >= kInterval;
  if (plan.newWindow) {
    s.window = ++lastWindow_;
    s.windowStart = now;
  }
  plan.window = s.window;
  // Must come after the comparison above, which needs the previous write's values.
  s.lastLength = next.size();
  s.lastDigest = sha256(next);
  return plan;
}

}  // namespace tomeliq
