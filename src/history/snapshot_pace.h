#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "history/sha256.h"
#include "store/replace_observer.h"

namespace tomeliq {

// Decides, for one session, what each replace of a report keeps. The newest text is always
// kept: each five-minute window of editing has one snapshot, which every save in the window
// replaces with its text, so that only the texts in between are dropped. The text the file
// held before is kept as a snapshot of its own when this session did not write it (the
// session's first write, or a change from outside) and when the reason asks to keep
// everything; the new text then starts a window of its own, so that the kept text is never
// replaced. The last written text is remembered by its length and SHA-256, not held.
class SnapshotPace {
 public:
  using Clock = std::chrono::system_clock;
  static constexpr std::chrono::minutes kInterval{5};

  struct Plan {
    bool keepPrevious = false;  // the text the file held goes in a snapshot of its own
    bool newWindow = false;     // the new text starts a new window rather than replacing the window's
    std::uint64_t window = 0;   // the window whose snapshot holds the new text; never 0
  };

  // What to keep as the report's file goes from `previous` to `next` at `now`; counts `next`
  // as written by this session.
  [[nodiscard]] Plan replacing(std::string_view reportKey, std::string_view previous, std::string_view next,
                               ReplaceReason reason, Clock::time_point now);
  // The same for a previous text known by its length, whose digest `previousDigest` gives only
  // when the length alone cannot tell.
  [[nodiscard]] Plan replacing(std::string_view reportKey, std::size_t previousSize,
                               const std::function<Sha256Digest()>& previousDigest, std::string_view next,
                               ReplaceReason reason, Clock::time_point now);

 private:
  struct Seen {
    std::uint64_t window = 0;  // 0: no window yet
    Clock::time_point windowStart{};
    std::size_t lastLength = 0;
    Sha256Digest lastDigest{};
  };
  std::map<std::string, Seen, std::less<>> seen_;
  std::uint64_t lastWindow_ = 0;
};

}  // namespace tomeliq
