#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "search/file_stamp.h"
#include "search/folded_report.h"
#include "store/report_records.h"

namespace tomeliq {

// One report as the search holds it. Immutable once built, so a search can keep using it
// while a later refresh replaces it.
struct IndexedReport {
  ReportSummary summary;
  FileStamp stamp;
  FoldedReport body;
  std::string foldedTitle;
};

using IndexedReports = std::vector<std::shared_ptr<const IndexedReport>>;

// The cache of every report's folded text, keyed by file path and checked against the
// file's stamp: a report is read and folded once, and again only when its file changed.
// Safe to use from several threads; refreshes run one at a time.
class ReportIndex {
 public:
  // Brings the cache to exactly `reports`: keeps entries whose file is unchanged, reads and
  // folds new or changed ones (on several threads when there are many), drops the rest.
  // A file that cannot be read is left out. Returns the entries in the order of `reports`.
  [[nodiscard]] IndexedReports refresh(const std::vector<ReportSummary>& reports);

  // Bytes held by the cached texts.
  [[nodiscard]] std::size_t memoryBytes() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const IndexedReport>> byPath_;
};

}  // namespace tomeliq
