#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "store/replace_observer.h"

namespace tomeliq {

// Decides, for one session, whether a replace keeps the previous content: at most one
// snapshot per report every five minutes of editing, but always the first write of the
// session, always when the file holds something other than what this session last wrote
// there (it changed from outside), and always when the reason asks to keep everything.
class SnapshotPace {
 public:
  using Clock = std::chrono::system_clock;
  static constexpr std::chrono::minutes kInterval{5};

  [[nodiscard]] bool wantsSnapshot(std::string_view reportKey, std::string_view previous, ReplaceReason reason,
                                   Clock::time_point now) const;
  // A snapshot of the report was taken at `now`.
  void tookSnapshot(std::string_view reportKey, Clock::time_point now);
  // The report's file now holds `content`, written by this session.
  void wrote(std::string_view reportKey, std::string_view content);

 private:
  struct Seen {
    bool snapshotTaken = false;
    Clock::time_point lastSnapshot{};
    std::string lastWritten;
    bool wroteOnce = false;
  };
  std::map<std::string, Seen, std::less<>> seen_;
};

}  // namespace tomeliq
