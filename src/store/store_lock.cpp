#include "store/store_lock.h"

#include <chrono>
#include <utility>

namespace tomeliq {

namespace {

std::recursive_mutex& processMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// How many holds this thread has; only the outermost takes the folder's lock.
thread_local int holds = 0;

// Another process holds the folder's lock only for one check and write.
constexpr std::chrono::milliseconds kFolderWait{2000};

}  // namespace

StoreLock::StoreLock(StoreLock&& other) noexcept
    : process_(std::move(other.process_)),
      folder_(std::move(other.folder_)),
      counted_(std::exchange(other.counted_, false)) {}

StoreLock::~StoreLock() {
  // The folder's lock goes before the process's, so the next holder in this process can take it.
  folder_ = FolderLock();
  if (counted_) --holds;
}

Result<StoreLock> lockStore(const std::string& dataDir) {
  StoreLock lock;
  lock.process_ = std::unique_lock(processMutex());
  if (holds == 0) {
    auto folder = FolderLock::acquire(dataDir, kFolderWait);
    if (!folder) return std::unexpected(folder.error());
    lock.folder_ = std::move(*folder);
  }
  ++holds;
  lock.counted_ = true;
  return lock;
}

}  // namespace tomeliq
