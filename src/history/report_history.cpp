#include "history/report_history.h"

#include <utility>

#include "history/retention.h"
#include "util/file_io.h"
#include "util/local_time.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

std::int64_t localDayOf(std::int64_t ms) {
  const std::tm t = localTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
  return (static_cast<std::int64_t>(t.tm_year) + 1900) * 366 + t.tm_yday;
}

}  // namespace

std::int64_t epochMs(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

ReportHistory::ReportHistory(Result<std::string> databasePath, std::function<Clock::time_point()> now)
    : path_(std::move(databasePath)), now_(std::move(now)) {}

ReportHistory::~ReportHistory() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void ReportHistory::noteProblem(const Error& error) const {
  std::lock_guard lock(problemMutex_);
  if (problem_.empty()) problem_ = error.message;
}

Result<HistoryDatabase*> ReportHistory::database() {
  if (db_) return db_.get();
  if (triedOpen_) return std::unexpected(*openError_);
  triedOpen_ = true;
  auto opened = [&]() -> Result<std::unique_ptr<HistoryDatabase>> {
    if (!path_) return std::unexpected(path_.error());
    if (Status made = makeDirs(parentDir(*path_)); !made) return std::unexpected(made.error());
    return HistoryDatabase::open(*path_);
  }();
  if (!opened) {
    openError_ = opened.error();
    noteProblem(opened.error());
    return std::unexpected(opened.error());
  }
  db_ = std::move(*opened);
  if (Status thinned = thinLocked(); !thinned) noteProblem(thinned.error());
  return db_.get();
}

void ReportHistory::beforeReplace(const ReplacedReport& report, std::string_view previous, std::string_view next,
                                  ReplaceReason reason) noexcept {
  try {
    std::unique_lock lock(mutex_);
    const Clock::time_point now = now_();
    // Nothing to go back to in an empty file.
    if (!previous.empty() && pace_.wantsSnapshot(report.reportKey, previous, reason, now)) {
      enqueue(lock, report, previous, now);
    }
    pace_.wrote(report.reportKey, next);
  } catch (...) {
    // Out of memory and the like: the save must still go on.
  }
}

void ReportHistory::keepText(const ReplacedReport& report, std::string_view text) noexcept {
  try {
    std::unique_lock lock(mutex_);
    if (!text.empty()) enqueue(lock, report, text, now_());
  } catch (...) {
    // As above: keeping the text is never worth failing the caller.
  }
}

void ReportHistory::enqueue(std::unique_lock<std::mutex>& lock, const ReplacedReport& report, std::string_view text,
                            Clock::time_point now) {
  // A writer far behind (a slow disk) holds the save back rather than the memory growing.
  changed_.wait(lock, [&] { return waiting_.empty() || waitingBytes_ + text.size() <= kMaxWaitingBytes; });
  // Started before anything waits for it: a thread that cannot start leaves nothing queued.
  if (!writer_.joinable()) writer_ = std::thread([this] { writeWaiting(); });
  waiting_.push_back(Waiting{std::string(report.dataDir), std::string(report.reportKey), std::string(report.relPath),
                             epochMs(now), std::string(text)});
  waitingBytes_ += text.size();
  // Counted as taken now, so that the saves meanwhile do not take it again; one that fails
  // is tried again at the next turn of the pace.
  pace_.tookSnapshot(report.reportKey, now);
  changed_.notify_all();
}

void ReportHistory::writeWaiting() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopping, with everything written
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    lock.unlock();
    try {
      std::lock_guard db(dbMutex_);
      if (auto open = database()) {
        auto added = (*open)->add(next.dataDir, next.reportKey, next.relPath, next.takenMs, next.text);
        if (!added) noteProblem(added.error());
      }
    } catch (...) {
      // Out of memory and the like: this snapshot is lost, the next ones are still tried.
    }
    lock.lock();
    waitingBytes_ -= next.text.size();
    writing_ = false;
    changed_.notify_all();
  }
}

void ReportHistory::waitForWriter() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.empty() && !writing_; });
}

std::string ReportHistory::problem() const {
  waitForWriter();
  std::lock_guard lock(problemMutex_);
  return problem_;
}

Result<std::vector<SnapshotRow>> ReportHistory::listReport(const std::string& dataDir, const std::string& reportKey) {
  waitForWriter();
  std::lock_guard lock(dbMutex_);
  return TRY(database())->listReport(dataDir, reportKey);
}

Result<std::vector<SnapshotRow>> ReportHistory::latestPerReport(const std::string& dataDir) {
  waitForWriter();
  std::lock_guard lock(dbMutex_);
  return TRY(database())->latestPerReport(dataDir);
}

Result<std::optional<std::pair<SnapshotRow, std::string>>> ReportHistory::read(std::int64_t id) {
  waitForWriter();
  std::lock_guard lock(dbMutex_);
  return TRY(database())->read(id);
}

Status ReportHistory::thin() {
  waitForWriter();
  std::lock_guard lock(dbMutex_);
  TRY(database());
  return thinLocked();
}

Status ReportHistory::thinLocked() {
  const std::vector<std::int64_t> gone = snapshotsToRemove(TRY(db_->ages(localDayOf)), epochMs(now_()));
  if (gone.empty()) return {};
  return db_->remove(gone);
}

}  // namespace tomeliq
