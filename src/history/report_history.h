#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/history_database.h"
#include "history/snapshot_pace.h"
#include "store/replace_observer.h"
#include "util/error.h"

namespace tomeliq {

// The history of one session: keeps the previous content of the reports the store replaces,
// at the pace SnapshotPace sets, in the snapshot file at `databasePath`. The store hands the
// text over and goes on writing the report; one writer thread puts the snapshots in the file
// in the order they were taken, and every read, problem() and the destructor wait until all
// taken so far are written. The file (and its folder) is opened on first use and thinned then;
// when it cannot be opened or written, the save goes on without a snapshot and problem() tells
// why. Safe to use from several threads.
class ReportHistory final : public ReplaceObserver {
 public:
  using Clock = std::chrono::system_clock;

  explicit ReportHistory(Result<std::string> databasePath, std::function<Clock::time_point()> now = Clock::now);
  // Writes the snapshots still waiting, then closes the file.
  ~ReportHistory() override;
  ReportHistory(const ReportHistory&) = delete;
  ReportHistory& operator=(const ReportHistory&) = delete;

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

  // The most bytes of snapshots that wait for the writer; a save that would add more waits.
  static constexpr std::size_t kMaxWaitingBytes = 64u << 20;

 private:
  struct Waiting {
    std::string dataDir;
    std::string reportKey;
    std::string relPath;
    std::int64_t takenMs = 0;
    std::string text;
  };

  // Hands the snapshot to the writer. Call with mutex_ held (through `lock`).
  void enqueue(std::unique_lock<std::mutex>& lock, const ReplacedReport& report, std::string_view text,
               Clock::time_point now);
  void writeWaiting();
  // Until every snapshot handed over so far is in the file (or failed).
  void waitForWriter() const;
  // The open database, opening it on first use; the error when it cannot be had. Call with
  // dbMutex_ held.
  Result<HistoryDatabase*> database();
  Status thinLocked();
  void noteProblem(const Error& error) const;

  const Result<std::string> path_;
  const std::function<Clock::time_point()> now_;

  // The pace and the snapshots waiting for the writer.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  SnapshotPace pace_;
  std::deque<Waiting> waiting_;
  std::size_t waitingBytes_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;

  // The database, used by the writer and the reads in turn.
  std::mutex dbMutex_;
  bool triedOpen_ = false;
  std::optional<Error> openError_;
  std::unique_ptr<HistoryDatabase> db_;

  mutable std::mutex problemMutex_;
  mutable std::string problem_;
};

// Milliseconds since the epoch.
[[nodiscard]] std::int64_t epochMs(std::chrono::system_clock::time_point t);

}  // namespace tomeliq
