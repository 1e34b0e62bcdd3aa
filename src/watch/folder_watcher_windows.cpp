/*
 * Turns ReadDirectoryChangesW results into batches of WatchEvent. One thread waits on an I/O
 * completion port that carries both finished reads and requests from other threads, told apart by
 * the completion key. A watched folder has one read pending at a time: when it completes, the loop
 * decodes the buffer, issues the next read and then calls the listener. Records of watched folders
 * live in folders_; stop() moves them to closing_, where they wait for their last completion.
 */
#include <windows.h>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "util/wide_text.h"
#include "watch/folder_watcher.h"

namespace tomeliq {
namespace {

constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

// Completion keys below this are requests to the watcher's thread; folders use their own
// record's address.
enum Request : ULONG_PTR { kStop = 1, kWatch = 2, kUnwatch = 3 };

// One watched folder and its pending read. The system writes to `overlapped` and `buffer` while a
// read is pending, and the record's address is its completion key, so a record must neither move
// nor be freed until then.
struct Folder {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped{};
  alignas(DWORD) char buffer[64 * 1024];
  bool closing = false;
};

// A request from another thread: the caller waits on the future of `done`, and the loop takes
// ownership and frees it.
struct Ask {
  std::string folder;
  std::promise<Status> done;
};

// Every read is issued and completed on the watcher's own thread (a thread that ends cancels
// the reads it issued), so watch() and unwatch() hand their work to it through the port.
class DirectoryChangesWatcher final : public FolderWatcher {
 public:
  DirectoryChangesWatcher(HANDLE port, Listener listener) : port_(port), listener_(std::move(listener)) {
    thread_ = std::thread([this] { loop(); });
  }

  ~DirectoryChangesWatcher() override {
    // The port stays open until the thread has ended, because the loop still waits on it.
    PostQueuedCompletionStatus(port_, 0, kStop, nullptr);
    thread_.join();
    CloseHandle(port_);
  }

  Status watch(const std::string& folder) override { return ask(kWatch, folder); }
  void unwatch(const std::string& folder) override { (void)ask(kUnwatch, folder); }

  std::vector<std::string> watched() const override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [path, folder] : folders_) out.push_back(path);
    return out;
  }

 private:
  Status ask(Request request, const std::string& folder) {
    // A listener calling from the watcher's thread is served directly; waiting for the loop to
    // answer would block the very thread that runs it.
    if (std::this_thread::get_id() == thread_.get_id()) {
      return request == kWatch ? start(folder) : (stop(folder), Status{});
    }
    auto* asked = new Ask{folder, {}};
    std::future<Status> result = asked->done.get_future();
    if (!PostQueuedCompletionStatus(port_, 0, request, reinterpret_cast<OVERLAPPED*>(asked))) {
      delete asked;
      return fail(ErrorKind::io, "watch " + folder + ": " + windowsErrorText(GetLastError()));
    }
    return result.get();
  }

  Status start(const std::string& path) {
    // start() and stop() run only on the watcher's thread, so the lock is there for watched(),
    // which reads the map from other threads.
    std::lock_guard lock(mutex_);
    if (folders_.contains(path)) return {};
    auto folder = std::make_unique<Folder>();
    folder->path = path;
    // BACKUP_SEMANTICS is required to open a folder at all, OVERLAPPED to use the port, and the
    // full sharing lets other programs write, rename and delete while the folder is watched.
    folder->handle = CreateFileW(toWide(path).c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder->handle == INVALID_HANDLE_VALUE) {
      return fail(ErrorKind::io, "watch " + path + ": " + windowsErrorText(GetLastError()));
    }
    // The handle must be tied to the port before the first read, or its completion would not
    // arrive there. Moving the unique_ptr into the map later leaves the record's address, and so
    // the key, unchanged.
    if (CreateIoCompletionPort(folder->handle, port_, reinterpret_cast<ULONG_PTR>(folder.get()), 0) == nullptr ||
        !issue(*folder)) {
      // Read before CloseHandle, which may change the last error.
      const DWORD code = GetLastError();
      CloseHandle(folder->handle);
      return fail(ErrorKind::io, "watch " + path + ": " + windowsErrorText(code));
    }
    folders_[path] = std::move(folder);
    return {};
  }

  // The record stays until its cancelled read completes, since the system still writes to it.
  void stop(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = folders_.find(path);
    if (it == folders_.end()) return;
    // Set before the cancel, so that the loop takes the next completion as the record's end and
    // not as a change to report.
    it->second->closing = true;
    CancelIoEx(it->second->handle, &it->second->overlapped);
    closing_.push_back(std::move(it->second));
    folders_.erase(it);
  }

  static bool issue(Folder& folder) {
    folder.overlapped = OVERLAPPED{};
    return ReadDirectoryChangesW(folder.handle, folder.buffer, sizeof folder.buffer, FALSE, kFilter, nullptr,
                                 &folder.overlapped, nullptr) != 0;
  }

  void loop() {
    for (;;) {
      DWORD bytes = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* overlapped = nullptr;
      const BOOL ok = GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, INFINITE);
      if (key == kStop) break;
      if (key == kWatch || key == kUnwatch) {
        // For requests the overlapped pointer carries the Ask, not a real OVERLAPPED.
        std::unique_ptr<Ask> asked(reinterpret_cast<Ask*>(overlapped));
        if (key == kWatch) {
          asked->done.set_value(start(asked->folder));
        } else {
          stop(asked->folder);
          asked->done.set_value(Status{});
        }
        continue;
      }
      auto* folder = reinterpret_cast<Folder*>(key);
      // Tested before `ok`, because a cancelled read completes as a failure and would otherwise be
      // reported as a removed folder. The read is over, so the record can be freed.
      if (folder->closing) {
        std::lock_guard lock(mutex_);
        CloseHandle(folder->handle);
        std::erase_if(closing_, [folder](const std::unique_ptr<Folder>& f) { return f.get() == folder; });
        continue;
      }
      std::vector<WatchEvent> batch;
      if (!ok) {
        // The folder went away or its handle broke: tell the listener, then let it go.
        batch.push_back({WatchEvent::Kind::removed, folder->path, {}, true});
        const std::string path = folder->path;
        listener_(batch);
        stop(path);
        continue;
      }
      if (bytes == 0) {
        batch.push_back({WatchEvent::Kind::overflow, {}, {}, false});  // the buffer overflowed
      } else {
        decode(*folder, batch);
      }
      // Comes after decode(), since the new read reuses the same buffer, and before the listener,
      // so that a slow listener does not delay the next read.
      const bool again = issue(*folder);
      listener_(batch);
      if (!again) {
        const std::string path = folder->path;
        listener_({{WatchEvent::Kind::removed, path, {}, true}});
        stop(path);
      }
    }
    // The records hold plain handles that nothing else closes, so both the watched and the closing
    // ones are closed here.
    std::lock_guard lock(mutex_);
    for (auto& [path, folder] : folders_) {
      CancelIoEx(folder->handle, nullptr);
      CloseHandle(folder->handle);
    }
    for (auto& folder : closing_) CloseHandle(folder->handle);
  }

  static void decode(const Folder& folder, std::vector<WatchEvent>& batch) {
    for (std::size_t at = 0;;) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(folder.buffer + at);
      WatchEvent event;
      event.folder = folder.path;
      // FileNameLength is in bytes and the name has no terminator: "1230.txt" has 16 bytes, so 8
      // characters.
      event.name = toUtf8(std::wstring_view(info->FileName, info->FileNameLength / sizeof(WCHAR)));
      const bool gone = info->Action == FILE_ACTION_REMOVED || info->Action == FILE_ACTION_RENAMED_OLD_NAME;
      event.kind = gone ? WatchEvent::Kind::removed : WatchEvent::Kind::changed;
      // The system does not say whether a name is a folder; whoever listens looks it up.
      batch.push_back(std::move(event));
      if (info->NextEntryOffset == 0) break;
      // The offset counts from this entry, not from the start of the buffer.
      at += info->NextEntryOffset;
    }
  }

  const HANDLE port_;
  const Listener listener_;
  mutable std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Folder>> folders_;
  std::vector<std::unique_ptr<Folder>> closing_;
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<FolderWatcher>> newFolderWatcher(FolderWatcher::Listener listener) {
  // Creates an empty port, tied to no file yet; start() adds each folder's handle to it.
  const HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (port == nullptr) return fail(ErrorKind::io, "CreateIoCompletionPort: " + windowsErrorText(GetLastError()));
  return std::unique_ptr<FolderWatcher>(new DirectoryChangesWatcher(port, std::move(listener)));
}

}  // namespace tomeliq
