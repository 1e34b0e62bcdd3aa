#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "util/folder_lock.h"
#include "util/paths.h"

namespace tomeliq {

Result<FolderLock> FolderLock::acquire(const std::string& folder, std::chrono::milliseconds wait) {
  const std::string path = joinPath(folder, kFolderLockName);
  // Read-only: flock needs no more, and a watcher sees no write when it closes.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return FolderLock();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FolderLock(fd);
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // A file system without flock (some network shares): no lock to be had there.
      ::close(fd);
      return FolderLock();
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return fail(ErrorKind::io, "データフォルダは別のプログラムが使用中です: " + folder);
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

void FolderLock::release() noexcept {
  if (handle_ == kNone) return;
  // Closing the descriptor drops the lock.
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

}  // namespace tomeliq
