#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/error.h"

namespace tomeliq {

// One change the system reported for a name in a watched folder. Only names matter here:
// whoever listens looks the file up again, so a burst of events for one file costs one look.
struct WatchEvent {
  enum class Kind {
    changed,   // written, created, or another file moved to the name
    removed,   // deleted, or moved away from the name
    overflow,  // the system dropped events: anything in the watched folders may have changed
  };
  Kind kind = Kind::changed;
  std::string folder;  // the watched folder, exactly as given to watch()
  // The entry's name within the folder; empty for overflow and for the watched folder itself
  // going away (which Windows may not report: the watch of the folder above it does).
  std::string name;
  bool isFolder = false;
};

// Watches a set of folders (not their subfolders) for entries created, written, moved or
// deleted: inotify on Linux, ReadDirectoryChangesW on Windows. Events arrive in batches on
// one thread of the watcher's own, in the order the system gave them; the callback must not
// call back into the watcher from that thread except through watch() and unwatch(). The
// watcher idles in one blocking wait, costing no CPU between changes.
class FolderWatcher {
 public:
  using Listener = std::function<void(const std::vector<WatchEvent>& batch)>;

  virtual ~FolderWatcher() = default;

  // Starts watching `folder`; watching one already watched does nothing. Fails when the
  // folder cannot be watched (missing, not a folder, the system's limit of watches reached).
  [[nodiscard]] virtual Status watch(const std::string& folder) = 0;
  // Stops watching `folder`; a folder not watched is ignored.
  virtual void unwatch(const std::string& folder) = 0;
  // The folders watched now.
  [[nodiscard]] virtual std::vector<std::string> watched() const = 0;
};

// The watcher of this platform, calling `listener` with each batch until it is destroyed;
// the destructor waits for a batch being delivered. Fails when the system refuses a watcher.
[[nodiscard]] Result<std::unique_ptr<FolderWatcher>> newFolderWatcher(FolderWatcher::Listener listener);

}  // namespace tomeliq
