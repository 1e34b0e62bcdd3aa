#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "search/version_settled.h"
#include "search/folded_report.h"
#include "search/report_listing.h"
#include "search/report_watch.h"
#include "store/report_records.h"

namespace tomeliq {

// One report as the search holds it, beside its record in the report list. Immutable once
// built, so a search can keep using it while a later refresh replaces it. It lies in a block
// of the index's storage, which its shared pointer keeps alive, with its folded text and
// then its folded title right behind it.
struct IndexedReport {
  FileVersion version;   // of the bytes read
  std::uint32_t titleSize = 0;
  bool settled = false;  // the version can be trusted to show the next write (isSettled)

  [[nodiscard]] const FoldedReport& body() const noexcept { return *reinterpret_cast<const FoldedReport*>(this + 1); }
  [[nodiscard]] std::string_view foldedTitle() const noexcept {
    return {reinterpret_cast<const char*>(body().end()), titleSize};
  }
  // With its texts.
  [[nodiscard]] std::size_t placedBytes() const noexcept { return sizeof(*this) + body().placedBytes() + titleSize; }
};

// Entries in the order of a report list; null for a file that could not be read.
using IndexedReports = std::vector<std::shared_ptr<const IndexedReport>>;

// The cache of every report's folded text, keyed by each file's version: a report is read
// and folded once, and again only when its file changed. Safe to use from several
// threads; refreshes run one at a time.
class ReportIndex {
 public:
  // Brings the cache to exactly the reports of `list`: keeps entries whose file is
  // unchanged, reads and folds new or changed ones (on several threads when there are
  // many), drops the rest. Returns the entries in the order of `list`. When a watcher
  // vouches for them (`changes.active`), files it did not report are not looked at, and
  // those it reported are read again.
  [[nodiscard]] IndexedReports refresh(const ReportList& list, const ReportWatch::Changes& changes = {});

  // How many entries the last refresh read and folded.
  [[nodiscard]] std::size_t lastBuilt() const;

  // Lets every entry go; the next refresh reads every report again.
  void release();

  // Bytes held by the cached texts and their records.
  [[nodiscard]] std::size_t memoryBytes() const;

 private:
  mutable std::mutex mutex_;
  ReportList list_;
  IndexedReports entries_;  // in the order of list_
  bool allSettled_ = false;
  std::size_t lastBuilt_ = 0;
};

}  // namespace tomeliq
