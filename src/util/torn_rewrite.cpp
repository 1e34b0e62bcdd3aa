#include "util/torn_rewrite.h"

#include <algorithm>
#include <chrono>

#include "util/bytes_hash.h"
#include "util/conflict_copy.h"

namespace tomeliq {

RewriteState judgeRewrite(std::string_view now, std::string_view old, std::optional<std::string_view> next,
                          std::uint64_t nextHash) {
  if (next ? now == *next : stableHashBytes(now) == nextHash) return RewriteState::finished;
  if (now == old) return RewriteState::notBegun;
  if (!next) return RewriteState::changedSince;
  // The rewrite writes the new bytes from the start over the old ones, then cuts the file to
  // the new length: until then it is at least as long as the old bytes and at most the longer.
  const std::size_t longer = std::max(old.size(), next->size());
  if (now.size() != next->size() && (now.size() < old.size() || now.size() > longer)) {
    return RewriteState::changedSince;
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    const char c = now[i];
    if (i < next->size() && c == (*next)[i]) continue;
    if (i < old.size() && c == old[i]) continue;
    // A crash after the file grew can leave the grown part as zeros.
    if (i >= old.size() && c == '\0') continue;
    return RewriteState::changedSince;
  }
  return RewriteState::torn;
}

Status finishKeptRewrite(const std::string& folder, std::string_view fileName, std::string_view now,
                         std::string_view keptContent, const LeftoverName& name,
                         const std::function<Status(std::string_view old)>& putBack) {
  const KeptBytes kept = splitKeptCopy(keptContent, name);
  switch (judgeRewrite(now, kept.old, kept.next, name.newHash)) {
    case RewriteState::finished:
    case RewriteState::notBegun:
      return {};
    case RewriteState::torn:
      return putBack(kept.old);
    case RewriteState::changedSince:
      TRY(keepConflictCopy(folder, fileName, kept.old, std::chrono::system_clock::now()));
      return {};
  }
  return {};
}

}  // namespace tomeliq
