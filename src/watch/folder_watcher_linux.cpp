/*
 * Turns inotify records into batches of WatchEvent. One thread, started by the constructor, sleeps
 * in poll on two descriptors: the inotify queue, and an eventfd the destructor writes to so that
 * the thread ends. watch() and unwatch() call the kernel directly from the caller's thread and
 * keep folders_, the map from watch descriptor to path by which decode() names the folder of a
 * record. The mutex guards that map and is released before the listener runs, so a listener may
 * call watch() or unwatch().
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "util/file_io.h"
#include "watch/folder_watcher.h"

namespace tomeliq {
namespace {

// Writes, creations, moves both ways, deletions, and a touch of the times (a sync tool may
// set a file's time after writing it). The folder itself going away ends its watch.
constexpr std::uint32_t kMask = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

class InotifyWatcher final : public FolderWatcher {
 public:
  InotifyWatcher(int inotifyFd, int wakeFd, Listener listener)
      : inotify_(inotifyFd), wake_(wakeFd), listener_(std::move(listener)) {
    thread_ = std::thread([this] { loop(); });
  }

  ~InotifyWatcher() override {
    // An eventfd takes writes of eight bytes. The descriptors are closed only after the join,
    // since the loop may still be using them.
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(inotify_);
    ::close(wake_);
  }

  Status watch(const std::string& folder) override {
    // Held over both the kernel call and the map entry: otherwise decode() could meet an event of
    // the new watch before its descriptor is in the map, and drop it.
    std::lock_guard lock(mutex_);
    const int wd = ::inotify_add_watch(inotify_, folder.c_str(), kMask);
    if (wd < 0) {
      // ENOSPC here is the per-user limit of watches, not a full disk.
      if (errno == ENOSPC) {
        return fail(ErrorKind::io, "watch " + folder + ": the system's limit of watched folders is reached");
      }
      return std::unexpected(fileError("watch", folder, errno));
    }
    // For a folder already watched inotify returns the same descriptor, so this rewrites the entry
    // instead of adding a second one.
    folders_[wd] = folder;
    return {};
  }

  void unwatch(const std::string& folder) override {
    std::lock_guard lock(mutex_);
    for (auto it = folders_.begin(); it != folders_.end(); ++it) {
      if (it->second != folder) continue;
      ::inotify_rm_watch(inotify_, it->first);
      folders_.erase(it);
      return;
    }
  }

  std::vector<std::string> watched() const override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [wd, folder] : folders_) out.push_back(folder);
    return out;
  }

 private:
  void loop() {
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Checked before the read, so a stop request wins over events still queued.
      if (fds[1].revents != 0) return;
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      if (n <= 0) continue;  // EAGAIN after a wake-up for a watch removed meanwhile
      std::vector<WatchEvent> batch = decode(buffer, static_cast<std::size_t>(n));
      if (!batch.empty()) listener_(batch);
    }
  }

  std::vector<WatchEvent> decode(const char* buffer, std::size_t size) {
    std::vector<WatchEvent> batch;
    std::lock_guard lock(mutex_);
    for (std::size_t at = 0; at + sizeof(inotify_event) <= size;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += sizeof(inotify_event) + e->len;
      // An overflow record has the descriptor -1, so it must be handled before the lookup, which
      // would skip it.
      if (e->mask & IN_Q_OVERFLOW) {
        batch.push_back({WatchEvent::Kind::overflow, {}, {}, false});
        continue;
      }
      const auto folder = folders_.find(e->wd);
      if (folder == folders_.end()) continue;  // unwatched while the event was queued
      // The system ended this watch itself, for example because the folder was deleted; after
      // unwatch() the entry is already gone. Without the erase, watched() would still list the
      // folder.
      if (e->mask & IN_IGNORED) {
        folders_.erase(folder);
        continue;
      }
      WatchEvent event;
      event.folder = folder->second;
      // len counts the NUL padding too: "1230.txt" may come with a len of 16, and strnlen cuts it
      // to 8.
      event.name = e->len > 0 ? std::string(e->name, ::strnlen(e->name, e->len)) : std::string();
      event.isFolder = (e->mask & IN_ISDIR) != 0;
      const bool gone = (e->mask & (IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF)) != 0;
      event.kind = gone ? WatchEvent::Kind::removed : WatchEvent::Kind::changed;
      batch.push_back(std::move(event));
    }
    return batch;
  }

  const int inotify_;
  const int wake_;
  const Listener listener_;
  mutable std::mutex mutex_;
  std::map<int, std::string> folders_;
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<FolderWatcher>> newFolderWatcher(FolderWatcher::Listener listener) {
  const int inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotifyFd < 0) return fail(ErrorKind::io, std::string("inotify_init1: ") + std::strerror(errno));
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    // close() may overwrite errno.
    const int err = errno;
    ::close(inotifyFd);
    return fail(ErrorKind::io, std::string("eventfd: ") + std::strerror(err));
  }
  return std::unique_ptr<FolderWatcher>(new InotifyWatcher(inotifyFd, wakeFd, std::move(listener)));
}

}  // namespace tomeliq
