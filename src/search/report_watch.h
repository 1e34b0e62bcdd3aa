#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "watch/folder_watcher.h"

namespace tomeliq {

// What the system told about the data folder since the last search: the folder watcher's
// events turned into the reports to look at again, so that a search with nothing changed
// looks at no file. Without a working watcher every search looks at every file, as before.
enum class WatchMode {
  watch,     // follow the folders with the system's watcher
  lookOnly,  // no watcher: every search looks at every file
};

class ReportWatch {
 public:
  explicit ReportWatch(WatchMode mode = WatchMode::watch);
  ~ReportWatch();
  ReportWatch(const ReportWatch&) = delete;
  ReportWatch& operator=(const ReportWatch&) = delete;

  struct Changes {
    // Whether the rest can be trusted: the watcher was watching every folder of the list
    // before the files were last looked at.
    bool active = false;
    bool listing = false;                    // a report may have been added, removed or renamed
    std::unordered_set<std::string> files;   // full paths of reports written since: read again
  };

  // The changes since the last call, which starts gathering afresh.
  [[nodiscard]] Changes take();

  // Watches exactly `folders` (the data folder and its year folders). A folder newly watched
  // makes the next take() inactive: what happened in it before is unknown.
  void follow(const std::vector<std::string>& folders);

 private:
  void onEvents(const std::vector<WatchEvent>& batch);

  std::mutex followMutex_;  // one follow() at a time; never held by the watcher's thread
  std::mutex mutex_;        // the fields below; never held while calling the watcher
  std::unique_ptr<FolderWatcher> watcher_;  // null without one; set only by the constructor and destructor
  std::string dataDir_;                     // the first folder followed
  bool complete_ = false;                   // every folder followed is watched
  bool fresh_ = false;                      // no folder was added since the last take()
  bool listing_ = true;
  bool all_ = true;
  std::unordered_set<std::string> files_;
};

}  // namespace tomeliq
