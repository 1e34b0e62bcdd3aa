#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "search/folded_report.h"
#include "search/index_file.h"
#include "search/report_listing.h"
#include "search/report_watch.h"
#include "search/version_settled.h"
#include "store/report_records.h"

namespace tomeliq {

// One report as the search holds it, beside its record in the report list. Immutable once
// built, so a search can keep using it while a later refresh replaces it. The record lies
// in a block of the index's storage, which its shared pointer keeps alive; its texts (the
// folded text's record, then the folded title) lie in the index's file, or, where there is
// none, right behind the record.
struct IndexedReport {
  static constexpr std::uint64_t kHeld = UINT64_MAX;

  FileVersion version;  // of the bytes read
  std::uint64_t fileAt = kHeld;  // where the texts start in the index's file; kHeld: in memory
  std::uint32_t textBytes = 0;
  std::uint32_t titleSize = 0;
  bool settled = false;  // the version can be trusted to show the next write (isSettled)

  [[nodiscard]] bool held() const noexcept { return fileAt == kHeld; }
  [[nodiscard]] const std::byte* heldTexts() const noexcept { return reinterpret_cast<const std::byte*>(this + 1); }
  // In memory, with the texts held.
  [[nodiscard]] std::size_t placedBytes() const noexcept { return sizeof(*this) + (held() ? textBytes : 0); }
};

// The entries of a refresh, in the order of its report list (null for a file that could not
// be read), with the file those not held in memory keep their texts in.
struct IndexedReports {
  std::vector<std::shared_ptr<const IndexedReport>> entries;
  std::shared_ptr<const IndexFile> file;
};

// A report's texts, where a reader found them.
struct ReportTexts {
  const FoldedReport& body;
  std::string_view foldedTitle;
};

// Gives indexed reports' texts, from memory or read from the index's file into a buffer of
// the thread's: reports taken in the order of their list, as a refresh wrote them, come
// many to a read. What it gives is valid until the next call of a reader on the same thread.
class IndexedTextReader {
 public:
  explicit IndexedTextReader(const IndexedReports& reports) : reports_(reports) {}

  // The texts of entry `i`, which is not null; nothing when the file gave too few bytes.
  [[nodiscard]] std::optional<ReportTexts> texts(std::size_t i);

 private:
  const IndexedReports& reports_;
  std::uint64_t bufferAt_ = 0;
  std::size_t bufferBytes_ = 0;
  std::vector<std::uint64_t> large_;  // a text larger than the thread's buffer
};

// The cache of every report's folded text, keyed by each file's version: a report is read
// and folded once, and again only when its file changed. Safe to use from several
// threads; refreshes run one at a time.
class ReportIndex {
 public:
  // The texts go to a file made in `fileFolder`; in memory when it is empty or no file can
  // be made there.
  explicit ReportIndex(std::string fileFolder = {}) : fileFolder_(std::move(fileFolder)) {}

  // Brings the cache to exactly the reports of `list`: keeps entries whose file is
  // unchanged, reads and folds new or changed ones (on several threads when there are
  // many), drops the rest. Returns the entries in the order of `list`. When a watcher
  // vouches for them (`changes.active`), files it did not report are not looked at, and
  // those it reported are read again.
  [[nodiscard]] IndexedReports refresh(const ReportList& list, const ReportWatch::Changes& changes = {});

  // How many entries the last refresh read and folded.
  [[nodiscard]] std::size_t lastBuilt() const;

  // Lets every entry go, and the file; the next refresh reads every report again.
  void release();

  // Bytes held in memory by the entries and the texts not in the file.
  [[nodiscard]] std::size_t memoryBytes() const;
  // Bytes of the index's file.
  [[nodiscard]] std::uint64_t fileBytes() const;

 private:
  mutable std::mutex mutex_;
  std::string fileFolder_;
  ReportList list_;
  IndexedReports current_;  // in the order of list_
  bool allSettled_ = false;
  std::size_t lastBuilt_ = 0;
};

}  // namespace tomeliq
