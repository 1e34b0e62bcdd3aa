#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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

// The history of one session: keeps the reports' texts as the store replaces them, at the
// pace SnapshotPace sets, in the snapshot file at `databasePath`. A large new text goes into
// the file during the save when nothing waits and the file is free; otherwise, as with a
// previous text kept, the store hands the text over and goes on writing the report, and one writer thread
// puts the snapshots in the file in the order they were taken. Every read, problem() and the
// destructor wait until all taken so far are written, or until the writer is held back. The
// file (and its folder) is opened by the writer at once and thinned then. A file another
// program keeps locked is tried again after growing pauses with the snapshots kept waiting; a
// file that cannot be opened for another reason is tried again at a later save, a pause after
// the last try; a damaged file is set aside under a dated name and a new one started. Safe to
// use from several threads.
class ReportHistory final : public ReplaceObserver {
 public:
  using Clock = std::chrono::system_clock;

  explicit ReportHistory(Result<std::string> databasePath, std::function<Clock::time_point()> now = Clock::now);
  // Writes the snapshots still waiting (giving up on a file still locked), then closes the file.
  ~ReportHistory() override;
  ReportHistory(const ReportHistory&) = delete;
  ReportHistory& operator=(const ReportHistory&) = delete;

  void beforeReplace(const ReplacedReport& report, const PreviousText& previous, std::string_view next,
                     ReplaceReason reason) noexcept override;
  void keepText(const ReplacedReport& report, std::string_view text) noexcept override;
  [[nodiscard]] Status keepBeforeRemoval(const ReplacedReport& report, std::string_view text) override;

  // Why the history cannot be kept now; empty while all is well, and again once a locked or
  // missing file can be written after all.
  [[nodiscard]] std::string problem() const;
  // What the user is told once although the history works (a damaged file set aside); empty
  // when there is nothing new.
  [[nodiscard]] std::string takeNotice();

  [[nodiscard]] Result<std::vector<SnapshotRow>> listReport(const std::string& dataDir, const std::string& reportKey);
  [[nodiscard]] Result<std::vector<SnapshotRow>> latestPerReport(const std::string& dataDir);
  [[nodiscard]] Result<std::optional<std::pair<SnapshotRow, std::string>>> read(std::int64_t id);
  // Applies retention at the current time (done once at open as well).
  [[nodiscard]] Status thin();

  // The most bytes of snapshots that wait for the writer; a save that would add more waits,
  // unless the writer is held back by a lock: then the snapshot is not kept.
  static constexpr std::size_t kMaxWaitingBytes = 64u << 20;
  // A new text of at least this size goes into the file during the save, when it can, rather
  // than as a copy for the writer: no second copy of a large text is ever held.
  static constexpr std::size_t kWriteAtOnceBytes = 4u << 20;
  // How long the writer waits for a lock another program holds, and its pauses between tries.
  static constexpr std::chrono::milliseconds kBusyWait{2000};
  static constexpr std::chrono::milliseconds kFirstPause{500};
  static constexpr std::chrono::milliseconds kLongestPause{8000};
  // The pause before a file that could not be opened for another reason is tried again.
  static constexpr std::chrono::milliseconds kReopenPause{10000};

 private:
  struct Waiting {
    std::string dataDir;
    std::string reportKey;
    std::string relPath;
    std::int64_t takenMs = 0;
    std::string text;
    std::uint64_t window = 0;  // the pace's window whose snapshot this is; 0: a snapshot of its own
  };
  enum class Outcome { written, busy, failed };

  // Hands the snapshot to the writer. Call with mutex_ held (through `lock`).
  void enqueue(std::unique_lock<std::mutex>& lock, const ReplacedReport& report, std::string_view text,
               Clock::time_point now, std::uint64_t window);
  // Writes a large text at once when nothing waits and the file is open and free; false when
  // it must wait its turn instead. Call with mutex_ held (through `lock`).
  bool writeNow(std::unique_lock<std::mutex>& lock, const ReplacedReport& report, const PreviousText& text,
                Clock::time_point now, std::uint64_t window);
  void writeWaiting();
  // Writes one snapshot. Call with dbMutex_ held.
  Outcome writeOne(std::string_view dataDir, std::string_view reportKey, std::string_view relPath,
                   std::int64_t takenMs, const PreviousText& text, std::uint64_t window);
  // Until every snapshot handed over so far is in the file (or failed), or the writer is held back.
  void waitForWriter() const;
  // The open database, opening it when there is none and a try is due; the error when it cannot
  // be had. Call with dbMutex_ held.
  Result<HistoryDatabase*> database();
  // Closes the damaged file, moves it aside and opens a new one. Call with dbMutex_ held.
  Result<HistoryDatabase*> startAfresh();
  // Remembers a failed open, to be tried again after a pause, and tells it. Call with dbMutex_ held.
  std::unexpected<Error> failedOpen(const Error& error);
  // Takes the opened file in use. Call with dbMutex_ held.
  void opensWith(std::unique_ptr<HistoryDatabase> db);
  Status thinLocked();
  void noteProblem(const Error& error) const;
  void clearProblem() const;

  const Result<std::string> path_;
  const std::function<Clock::time_point()> now_;

  // The pace and the snapshots waiting for the writer.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  SnapshotPace pace_;
  std::deque<Waiting> waiting_;
  std::size_t waitingBytes_ = 0;
  bool writing_ = false;
  bool heldBack_ = false;  // the last write met a lock: the writer pauses before the next try
  bool stopping_ = false;
  std::thread writer_;

  // The database, used by the writer, the saves and the reads in turn.
  std::mutex dbMutex_;
  std::unique_ptr<HistoryDatabase> db_;
  std::optional<Error> openError_;
  std::chrono::steady_clock::time_point nextOpen_{};
  // Per report (data folder and key), the pace's latest window and the snapshot that holds it.
  std::map<std::string, std::pair<std::uint64_t, std::int64_t>, std::less<>> windowRows_;

  mutable std::mutex problemMutex_;
  mutable std::string problem_;
  std::string notice_;
};

// Milliseconds since the epoch.
[[nodiscard]] std::int64_t epochMs(std::chrono::system_clock::time_point t);

}  // namespace tomeliq
