#pragma once

#include <mutex>
#include <string>

#include "util/error.h"
#include "util/folder_lock.h"

namespace tomeliq {

// The store's lock over its lookups and writes, from a look at a file to its write or move.
// Within the process it is one recursive mutex shared by every ReportStore, because a new store
// replaces the old one when the settings change while calls on the old one may still run, and
// a save holds it while it opens or creates. Across processes (two windows, or the window and
// the web shell on one folder) the outermost hold on a thread also takes the data folder's
// FolderLock, so another program's check and write cannot fall between ours.
class StoreLock {
 public:
  StoreLock(StoreLock&& other) noexcept;
  StoreLock& operator=(StoreLock&&) = delete;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock();

 private:
  friend Result<StoreLock> lockStore(const std::string& dataDir);
  StoreLock() = default;

  std::unique_lock<std::recursive_mutex> process_;
  FolderLock folder_;
  bool counted_ = false;  // this hold is counted in the thread's depth
};

// Takes the store's lock for the data folder `dataDir`; fails only when another process holds
// the folder's lock for longer than a short wait. Nested holds on one thread name one folder.
[[nodiscard]] Result<StoreLock> lockStore(const std::string& dataDir);

}  // namespace tomeliq
