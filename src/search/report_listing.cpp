/*
 * Answers from the kept list while it still holds, otherwise scans the store and replaces the
 * list, the folder stamps and the settled flag together under one mutex. A folder that gives no
 * stamp, or one not yet settled, does not stop the scan's list from being returned, but it makes
 * the next call scan again unless the caller says nothing changed.
 */
#include "search/report_listing.h"

#include "search/report_search.h"
#include "store/report_names.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace tomeliq {

bool ReportListing::unchanged(const std::string& dataDir) const {
  if (!settled_ || dataDir != dataDir_ || folders_.empty()) return false;
  for (const auto& [path, stamp] : folders_) {
    const auto now = versionIfAny(path);
    if (!now || !(*now == stamp)) return false;
  }
  return true;
}

void ReportListing::release() {
  std::lock_guard lock(mutex_);
  // Drops only this object's share: a search still holding the list keeps it alive until it is
  // done.
  reports_.reset();
  folders_.clear();
  folders_.shrink_to_fit();
  settled_ = false;
}

std::vector<std::string> ReportListing::folders() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(folders_.size());
  for (const auto& [path, version] : folders_) out.push_back(path);
  return out;
}

Result<ReportList> ReportListing::reports(const ReportStore& store, bool toldUnchanged) {
  std::lock_guard lock(mutex_);
  const std::string& dataDir = store.dataDir();
  if (reports_ && dataDir == dataDir_ && toldUnchanged) return reports_;
  if (unchanged(dataDir)) return reports_;

  // The versions first: a change during the scan then shows at the next call.
  const std::int64_t now = fileClockNowNs();
  std::vector<std::pair<std::string, FileVersion>> folders;
  bool settled = true;
  auto note = [&](const std::string& path) {
    const auto stamp = versionIfAny(path);
    if (!stamp) {
      settled = false;
      return;
    }
    settled = settled && isSettled(*stamp, now);
    folders.emplace_back(path, *stamp);
  };
  note(dataDir);
  if (auto top = listDir(dataDir); top && *top) {
    for (const DirEntry& e : **top) {
      if (e.isDir && matchYearFolder(e.name)) note(joinPath(dataDir, e.name));
    }
  }
  // A failed scan returns here, before any member is assigned, so the old list and its stamps
  // still belong together.
  ReportStore::Scan scan = TRY(store.scanAllReports());
  dataDir_ = dataDir;
  folders_ = std::move(folders);
  settled_ = settled;
  reports_ = std::make_shared<const SearchedReports>(searchedReports(std::move(scan)));
  return reports_;
}

}  // namespace tomeliq
