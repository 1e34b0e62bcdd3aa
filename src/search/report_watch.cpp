#include "search/report_watch.h"

#include <algorithm>

#include "store/report_names.h"
#include "util/paths.h"

namespace tomeliq {

ReportWatch::ReportWatch(WatchMode mode) {
  if (mode == WatchMode::lookOnly) return;
  auto watcher = newFolderWatcher([this](const std::vector<WatchEvent>& batch) { onEvents(batch); });
  if (watcher) watcher_ = std::move(*watcher);
}

// The watcher goes first: its thread may be delivering a batch into this object.
ReportWatch::~ReportWatch() { watcher_.reset(); }

void ReportWatch::onEvents(const std::vector<WatchEvent>& batch) {
  std::lock_guard lock(mutex_);
  for (const WatchEvent& e : batch) {
    if (e.kind == WatchEvent::Kind::overflow || e.name.empty()) {
      // Events were dropped, or a watched folder itself went: anything may have changed.
      all_ = true;
      listing_ = true;
      continue;
    }
    if (e.folder == dataDir_) {
      if (e.isFolder || matchYearFolder(e.name)) listing_ = true;
      continue;
    }
    // Temporary files and other names no lookup matches cannot be reports.
    if (!matchDailyName(e.name) && !matchMonthlyName(e.name)) continue;
    listing_ = true;
    files_.insert(joinPath(e.folder, e.name));
  }
}

ReportWatch::Changes ReportWatch::take() {
  std::lock_guard lock(mutex_);
  Changes out;
  out.active = watcher_ != nullptr && complete_ && fresh_ && !all_;
  out.listing = listing_ || !out.active;
  out.files = std::move(files_);
  files_.clear();
  listing_ = false;
  all_ = false;
  fresh_ = true;
  return out;
}

void ReportWatch::follow(const std::vector<std::string>& folders) {
  if (!watcher_ || folders.empty()) return;
  std::lock_guard following(followMutex_);
  {
    std::lock_guard lock(mutex_);
    dataDir_ = folders.front();
  }
  for (const std::string& old : watcher_->watched()) {
    if (std::find(folders.begin(), folders.end(), old) == folders.end()) watcher_->unwatch(old);
  }
  const std::vector<std::string> watched = watcher_->watched();
  bool complete = true;
  bool added = false;
  for (const std::string& folder : folders) {
    if (std::find(watched.begin(), watched.end(), folder) != watched.end()) continue;
    if (watcher_->watch(folder)) {
      added = true;
    } else {
      complete = false;  // a folder that cannot be watched: back to looking at every file
    }
  }
  std::lock_guard lock(mutex_);
  if (added) fresh_ = false;
  complete_ = complete;
}

}  // namespace tomeliq
