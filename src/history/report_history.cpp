#include "history/report_history.h"

#include <cstdio>
#include <utility>

#include "history/retention.h"
#include "history/sha256.h"
#include "util/file_io.h"
#include "util/local_time.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

std::int64_t localDayOf(std::int64_t ms) {
  const std::tm t = localTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
  return (static_cast<std::int64_t>(t.tm_year) + 1900) * 366 + t.tm_yday;
}

std::string reportId(std::string_view dataDir, std::string_view reportKey) {
  std::string id(dataDir);
  id.push_back('\0');
  id.append(reportKey);
  return id;
}

// "<path>.corrupt-YYYYMMDD-HHMMSS", with "-2", "-3"… when a file holds it already.
std::string asideName(const std::string& path, std::chrono::system_clock::time_point now, int attempt) {
  const std::tm t = localTime(now);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, ".corrupt-%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  std::string name = path + stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name;
}

}  // namespace

std::int64_t epochMs(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

ReportHistory::ReportHistory(Result<std::string> databasePath, std::function<Clock::time_point()> now)
    : path_(std::move(databasePath)), now_(std::move(now)) {
  // The writer opens the file at once, so that the first save finds it ready; until then it
  // counts as writing.
  writing_ = true;
  try {
    writer_ = std::thread([this] { writeWaiting(); });
  } catch (...) {
    // Started again by the first snapshot that needs it.
    writing_ = false;
  }
}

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
  problem_ = error.message;
}

void ReportHistory::clearProblem() const {
  std::lock_guard lock(problemMutex_);
  problem_.clear();
}

Result<HistoryDatabase*> ReportHistory::database() {
  if (db_) return db_.get();
  if (openError_ && std::chrono::steady_clock::now() < nextOpen_) return std::unexpected(*openError_);
  auto opened = [&]() -> Result<std::unique_ptr<HistoryDatabase>> {
    const std::string& path = TRY(path_);
    TRY(makeDirs(parentDir(path)));
    return HistoryDatabase::open(path, kBusyWait);
  }();
  if (!opened && opened.error().is(ErrorKind::corrupt)) return startAfresh();
  if (!opened) return failedOpen(opened.error());
  opensWith(std::move(*opened));
  if (Status thinned = thinLocked(); !thinned) noteProblem(thinned.error());
  return db_.get();
}

std::unexpected<Error> ReportHistory::failedOpen(const Error& error) {
  openError_ = error;
  // A lock is waited for by the writer's own pauses; anything else is tried again later.
  nextOpen_ = std::chrono::steady_clock::now() + (error.is(ErrorKind::busy) ? kFirstPause : kReopenPause);
  noteProblem(error);
  return std::unexpected(error);
}

void ReportHistory::opensWith(std::unique_ptr<HistoryDatabase> db) {
  db_ = std::move(db);
  openError_.reset();
  clearProblem();
}

Result<HistoryDatabase*> ReportHistory::startAfresh() {
  db_.reset();
  windowRows_.clear();
  const std::string& path = *path_;
  for (int attempt = 1;; ++attempt) {
    const std::string aside = asideName(path, now_(), attempt);
    auto moved = moveNoReplace(path, aside);
    if (!moved) return failedOpen(moved.error());
    if (*moved == Placement::nameTaken) continue;
    // The log belongs to the damaged file; a new file must not take it for its own.
    (void)moveNoReplace(path + "-wal", aside + "-wal");
    (void)removeFile(path + "-shm");  // an index of the log, made again with the new file
    {
      std::lock_guard lock(problemMutex_);
      notice_ = "履歴ファイルが壊れていたため " + aside + " に移し、新しい履歴を始めました";
    }
    break;
  }
  auto opened = HistoryDatabase::open(path, kBusyWait);
  if (!opened) return failedOpen(opened.error());
  opensWith(std::move(*opened));
  return db_.get();
}

void ReportHistory::beforeReplace(const ReplacedReport& report, const PreviousText& previous, std::string_view next,
                                  ReplaceReason reason) noexcept {
  try {
    std::unique_lock lock(mutex_);
    const Clock::time_point now = now_();
    // The previous text is read whole only when it is to be kept.
    const auto digest = [&] {
      Sha256Hasher hasher;
      previous.eachPiece([&](std::string_view piece) { hasher.feed(piece); });
      return hasher.digest();
    };
    const SnapshotPace::Plan plan = pace_.replacing(report.reportKey, previous.size(), digest, next, reason, now);
    // A large previous text goes to the file at once, read from its file in pieces, so that it
    // is never held whole beside the new one; else it waits in the writer's queue.
    if (plan.keepPrevious && !writeNow(lock, report, previous, now, 0)) {
      if (const std::string_view kept = previous.whole(); !kept.empty()) enqueue(lock, report, kept, now, 0);
    }
    // Nothing to go back to in an empty text.
    if (!next.empty() && !writeNow(lock, report, HeldText(next), now, plan.window)) {
      enqueue(lock, report, next, now, plan.window);
    }
  } catch (...) {
    // Out of memory and the like: the save must still go on.
  }
}

void ReportHistory::keepText(const ReplacedReport& report, std::string_view text) noexcept {
  try {
    std::unique_lock lock(mutex_);
    if (!text.empty()) enqueue(lock, report, text, now_(), 0);
  } catch (...) {
    // As above: keeping the text is never worth failing the caller.
  }
}

Status ReportHistory::keepBeforeRemoval(const ReplacedReport& report, std::string_view text) {
  // After what waits, so that this text is the report's latest.
  waitForWriter();
  std::lock_guard db(dbMutex_);
  if (!db_) nextOpen_ = {};  // asked by the user: tried now whatever the pause
  const Outcome out = writeOne(report.dataDir, report.reportKey, report.relPath, epochMs(now_()), HeldText(text), 0);
  if (out == Outcome::written) return {};
  std::string why;
  {
    std::lock_guard lock(problemMutex_);
    why = problem_;
  }
  return fail(ErrorKind::io, "履歴に保存できないため削除しませんでした: " + why);
}

bool ReportHistory::writeNow(std::unique_lock<std::mutex>& lock, const ReplacedReport& report, const PreviousText& text,
                             Clock::time_point now, std::uint64_t window) {
  // A copy of a text this small costs less than the save waiting for the file.
  if (text.size() < kWriteAtOnceBytes) return false;
  if (!waiting_.empty() || writing_ || heldBack_) return false;
  std::unique_lock db(dbMutex_, std::try_to_lock);
  if (!db.owns_lock() || !db_) return false;
  writing_ = true;
  lock.unlock();
  // The store waits on this write: a lock elsewhere sends the text to the writer instead.
  db_->setBusyWait(std::chrono::milliseconds(0));
  Outcome out = Outcome::failed;
  try {
    out = writeOne(report.dataDir, report.reportKey, report.relPath, epochMs(now), text, window);
  } catch (...) {
  }
  if (db_) db_->setBusyWait(kBusyWait);
  db.unlock();
  lock.lock();
  writing_ = false;
  changed_.notify_all();
  return out == Outcome::written;
}

void ReportHistory::enqueue(std::unique_lock<std::mutex>& lock, const ReplacedReport& report, std::string_view text,
                            Clock::time_point now, std::uint64_t window) {
  // A window's text still waiting is superseded by its newer one.
  if (window != 0) {
    for (Waiting& w : waiting_) {
      if (w.window == window && w.reportKey == report.reportKey && w.dataDir == report.dataDir) {
        waitingBytes_ -= w.text.size();
        w.text.assign(text);
        waitingBytes_ += w.text.size();
        w.relPath.assign(report.relPath);
        w.takenMs = epochMs(now);
        return;
      }
    }
  }
  if (heldBack_ && !waiting_.empty() && waitingBytes_ + text.size() > kMaxWaitingBytes) {
    // A lock elsewhere must not stop the saves: this snapshot is not kept.
    noteProblem(Error{"履歴の書き込みが待たされているため、版を保存できませんでした"});
    return;
  }
  // A writer far behind (a slow disk) holds the save back rather than the memory growing.
  changed_.wait(lock, [&] { return waiting_.empty() || heldBack_ || waitingBytes_ + text.size() <= kMaxWaitingBytes; });
  // Started before anything waits for it: a thread that cannot start leaves nothing queued.
  if (!writer_.joinable()) writer_ = std::thread([this] { writeWaiting(); });
  waiting_.push_back(Waiting{std::string(report.dataDir), std::string(report.reportKey), std::string(report.relPath),
                             epochMs(now), std::string(text), window});
  waitingBytes_ += text.size();
  changed_.notify_all();
}

ReportHistory::Outcome ReportHistory::writeOne(std::string_view dataDir, std::string_view reportKey,
                                               std::string_view relPath, std::int64_t takenMs,
                                               const PreviousText& text, std::uint64_t window) {
  for (int attempt = 0;; ++attempt) {
    auto open = database();
    if (!open) return open.error().is(ErrorKind::busy) ? Outcome::busy : Outcome::failed;
    HistoryDatabase& db = **open;
    Status written = [&]() -> Status {
      if (window == 0) {
        TRY(db.add(dataDir, reportKey, relPath, takenMs, text));
        return {};
      }
      const std::string id = reportId(dataDir, reportKey);
      auto slot = windowRows_.find(id);
      if (slot != windowRows_.end() && slot->second.first == window) {
        if (TRY(db.replace(slot->second.second, relPath, takenMs, text.whole()))) return {};
      }
      // The window's own snapshot, even when the report's latest one holds the same text: the
      // next save in the window replaces it, and must never replace a text kept on its own.
      const std::int64_t added = TRY(db.add(dataDir, reportKey, relPath, takenMs, text, HistoryDatabase::Repeat::add));
      windowRows_.insert_or_assign(id, std::make_pair(window, added));
      return {};
    }();
    if (written) {
      clearProblem();
      return Outcome::written;
    }
    noteProblem(written.error());
    if (written.error().is(ErrorKind::busy)) return Outcome::busy;
    if (!written.error().is(ErrorKind::corrupt) || attempt > 0) return Outcome::failed;
    if (auto fresh = startAfresh(); !fresh) return Outcome::failed;
  }
}

void ReportHistory::writeWaiting() {
  try {
    std::lock_guard db(dbMutex_);
    (void)database();
  } catch (...) {
    // Opened again by the first snapshot.
  }
  std::unique_lock lock(mutex_);
  writing_ = false;
  changed_.notify_all();
  auto pause = std::chrono::steady_clock::duration(kFirstPause);
  for (;;) {
    if (heldBack_) {
      changed_.wait_for(lock, pause, [&] { return stopping_; });
      pause = std::min<std::chrono::steady_clock::duration>(pause * 2, kLongestPause);
    } else {
      changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    }
    if (waiting_.empty()) {
      if (stopping_) return;  // everything written
      heldBack_ = false;
      continue;
    }
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    const bool last = stopping_;
    lock.unlock();
    Outcome out = Outcome::failed;
    try {
      std::lock_guard db(dbMutex_);
      // The session's end is no time to wait out a pause: the file is tried at once.
      if (last) nextOpen_ = {};
      out = writeOne(next.dataDir, next.reportKey, next.relPath, next.takenMs, HeldText(next.text), next.window);
    } catch (...) {
      // Out of memory and the like: this snapshot is lost, the next ones are still tried.
    }
    lock.lock();
    writing_ = false;
    if (out == Outcome::busy && !stopping_) {
      // Kept, first in line, for the next try.
      waiting_.push_front(std::move(next));
      heldBack_ = true;
    } else {
      waitingBytes_ -= next.text.size();
      if (out == Outcome::busy) {
        // Ending while another program keeps the file locked: what still waits is given up.
        for (const Waiting& w : waiting_) waitingBytes_ -= w.text.size();
        waiting_.clear();
      }
      if (out == Outcome::written) {
        heldBack_ = false;
        pause = kFirstPause;
      }
    }
    changed_.notify_all();
  }
}

void ReportHistory::waitForWriter() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return heldBack_ || (waiting_.empty() && !writing_); });
}

std::string ReportHistory::problem() const {
  waitForWriter();
  std::lock_guard lock(problemMutex_);
  return problem_;
}

std::string ReportHistory::takeNotice() {
  waitForWriter();
  std::lock_guard lock(problemMutex_);
  return std::exchange(notice_, {});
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
