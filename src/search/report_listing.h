#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "search/searched_reports.h"
#include "search/version_settled.h"
#include "store/report_store.h"
#include "util/error.h"

namespace tomeliq {

// The list of reports a search looks through (see searchedReports), scanned again only when
// the data folder or one of its year folders changed: adding, removing or renaming a file
// changes its folder's version. Safe to use from several threads.
using ReportList = std::shared_ptr<const SearchedReports>;

class ReportListing {
 public:
  // The same list object as last time while nothing changed. `toldUnchanged` (by a
  // watcher) skips even the look at the folders.
  [[nodiscard]] Result<ReportList> reports(const ReportStore& store, bool toldUnchanged = false);

  // Lets the list go; the next call scans again.
  void release();

  // The folders of the last scan: the data folder first, then its year folders.
  [[nodiscard]] std::vector<std::string> folders();

 private:
  // Whether every folder version taken at the last scan still holds and had settled.
  [[nodiscard]] bool unchanged(const std::string& dataDir) const;

  std::mutex mutex_;
  std::string dataDir_;
  std::vector<std::pair<std::string, FileVersion>> folders_;  // the data folder first
  bool settled_ = false;
  ReportList reports_;
};

}  // namespace tomeliq
