#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/retention.h"
#include "store/replace_observer.h"
#include "util/error.h"

namespace tomeliq {

// What stood in a call's way, beside its error's text.
// One snapshot without its content.
struct SnapshotRow {
  std::int64_t id = 0;
  std::string dataDir;
  std::string reportKey;
  std::string relPath;
  std::int64_t takenMs = 0;
  std::int64_t size = 0;
  std::string hash;
};

// The snapshot file: one row per snapshot (data folder, report, relative path, time, size,
// hash) pointing at its content, each distinct content stored once. SQLite in WAL mode; the
// schema grows by steps numbered in PRAGMA user_version. Every call is one transaction, so a
// process killed at any point leaves the file consistent. Not for use by two threads at once.
class HistoryDatabase {
 public:
  // Opens or creates the file (not its folder) and brings its schema up to date, waiting at
  // most `busyWait` for a lock another connection holds (and as long in each later call). A
  // failure's kind is busy while another connection holds a lock, corrupt for a damaged file or
  // one that is no SQLite file, else I/O; so is that of every later call.
  [[nodiscard]] static Result<std::unique_ptr<HistoryDatabase>> open(
      const std::string& path, std::chrono::milliseconds busyWait = std::chrono::milliseconds(5000));
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  // Whether a snapshot equal to the report's latest one is added.
  enum class Repeat { skip, add };
  // Adds a snapshot of `content`; a content already stored is shared, not stored again. A
  // snapshot equal to the report's latest one adds nothing unless `repeat` says so. Gives the
  // snapshot's id (the latest one's when nothing was added).
  [[nodiscard]] Result<std::int64_t> add(std::string_view dataDir, std::string_view reportKey,
                                         std::string_view relPath, std::int64_t takenMs, std::string_view content,
                                         Repeat repeat = Repeat::skip);
  // The same for a text handed over piece by piece (a report's file just before it is
  // replaced), so that a large one is never held whole: it is read for its hash, then again
  // as it is compared with a stored content or written. Bytes that differ between the two
  // readings, or that cannot be read, are an error, and nothing is added.
  [[nodiscard]] Result<std::int64_t> add(std::string_view dataDir, std::string_view reportKey,
                                         std::string_view relPath, std::int64_t takenMs, const PreviousText& content,
                                         Repeat repeat = Repeat::skip);
  // Gives the snapshot `id` a new content, path and time, dropping its old content when no
  // other snapshot uses it; false when there is no such snapshot.
  [[nodiscard]] Result<bool> replace(std::int64_t id, std::string_view relPath, std::int64_t takenMs,
                                     std::string_view content);
  // How long a call waits for a lock another connection holds before it fails.
  void setBusyWait(std::chrono::milliseconds wait);
  // The report's snapshots, latest first.
  [[nodiscard]] Result<std::vector<SnapshotRow>> listReport(std::string_view dataDir, std::string_view reportKey);
  // The latest snapshot of every report of the data folder, latest first.
  [[nodiscard]] Result<std::vector<SnapshotRow>> latestPerReport(std::string_view dataDir);
  // One snapshot and its content; nothing when there is no such id.
  [[nodiscard]] Result<std::optional<std::pair<SnapshotRow, std::string>>> read(std::int64_t id);
  // Every snapshot as retention sees it; `localDay` maps a time to its local day.
  [[nodiscard]] Result<std::vector<SnapshotAge>> ages(std::int64_t (*localDay)(std::int64_t ms));
  // Removes the snapshots and every content no snapshot uses any more.
  [[nodiscard]] Status remove(const std::vector<std::int64_t>& ids);
  // Counts, for tests and the benchmark.
  [[nodiscard]] Result<std::int64_t> snapshotCount();
  [[nodiscard]] Result<std::int64_t> contentCount();
  // "ok" when SQLite finds the file sound, else its findings.
  [[nodiscard]] Result<std::string> integrityCheck();

  static constexpr int kSchemaVersion = 1;

 private:
  struct Impl;
  explicit HistoryDatabase(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tomeliq
