#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "history/history_database.h"
#include "history/snapshot_pace.h"
#include "store/replace_observer.h"
#include "util/error.h"

namespace tomeliq {

// The history of one session: keeps the previous content of the reports the store replaces,
// at the pace SnapshotPace sets, in the snapshot file at `databasePath`. The file (and its
// folder) is opened on first use and thinned then; when it cannot be opened or written, the
// save goes on without a snapshot and problem() tells why. Safe to use from several threads.
class ReportHistory final : public ReplaceObserver {
 public:
  using Clock = std::chrono::system_clock;

  explicit ReportHistory(Result<std::string> databasePath, std::function<Clock::time_point()> now = Clock::now);
  ~ReportHistory() override;

  void beforeReplace(const ReplacedReport& report, std::string_view previous, std::string_view next,
                     ReplaceReason reason) noexcept override;
  void keepText(const ReplacedReport& report, std::string_view text) noexcept override;

  // The first failure of the session to open or write the history; empty while all is well.
  [[nodiscard]] std::string problem() const;

  [[nodiscard]] Result<std::vector<SnapshotRow>> listReport(const std::string& dataDir, const std::string& reportKey);
  [[nodiscard]] Result<std::vector<SnapshotRow>> latestPerReport(const std::string& dataDir);
  [[nodiscard]] Result<std::optional<std::pair<SnapshotRow, std::string>>> read(std::int64_t id);
  // Applies retention at the current time (done once at open as well).
  [[nodiscard]] Status thin();

 private:
  // The open database, opening it on first use; the error when it cannot be had. Call with
  // mutex_ held.
  Result<HistoryDatabase*> database();
  Status thinLocked();
  // Adds the snapshot; a failure becomes the session's problem.
  void addLocked(const ReplacedReport& report, std::string_view text, Clock::time_point now);
  void noteProblem(const Error& error);

  const Result<std::string> path_;
  const std::function<Clock::time_point()> now_;

  mutable std::mutex mutex_;
  bool triedOpen_ = false;
  std::optional<Error> openError_;
  std::unique_ptr<HistoryDatabase> db_;
  SnapshotPace pace_;
  std::string problem_;
};

// Milliseconds since the epoch.
[[nodiscard]] std::int64_t epochMs(std::chrono::system_clock::time_point t);

}  // namespace tomeliq
