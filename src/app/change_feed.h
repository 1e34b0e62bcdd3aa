#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "util/error.h"
#include "watch/folder_watcher.h"

namespace tomeliq {

// What changed on disk in one settled burst of events, by whoever made the change (this
// process included: a listener tells its own writes by their versions).
struct FolderChanges {
  std::vector<std::string> paths;   // report files written, created, moved or deleted
  std::vector<std::string> months;  // "YYYY-MM" of each of those reports, once each
  bool everything = false;          // a year folder came or went, or events were lost
  bool settings = false;            // the settings file was written

  [[nodiscard]] bool empty() const { return paths.empty() && !everything && !settings; }
};

// Watches the data folder, each of its year folders and the settings file's folder, and hands
// each burst of changes to the listener once it has been quiet for a moment, on a thread of
// its own. Names that are not reports (temporary files, conflict copies) are left out.
class ChangeFeed {
 public:
  using Listener = std::function<void(const FolderChanges&)>;

  // How long the feed waits for a burst (an atomic save is several events) to settle, and the
  // longest it holds back a change while more keep coming.
  static constexpr auto kQuiet = std::chrono::milliseconds(25);
  static constexpr auto kMostHeld = std::chrono::milliseconds(100);

  // Starts watching; a folder that cannot be watched yet (the settings folder before the first
  // save) is tried again at each retarget(). Fails only when the system gives no watcher.
  [[nodiscard]] static Result<std::unique_ptr<ChangeFeed>> start(std::string dataDir, std::string configPath,
                                                                 Listener listener);
  ~ChangeFeed();
  ChangeFeed(const ChangeFeed&) = delete;
  ChangeFeed& operator=(const ChangeFeed&) = delete;

  // Watches `dataDir` and its year folders instead of the ones before.
  void retarget(const std::string& dataDir);

  // The folders watched now, for the benchmark and the tests.
  [[nodiscard]] std::vector<std::string> watched() const;

 private:
  ChangeFeed(std::string configPath, Listener listener);
  void onBatch(const std::vector<WatchEvent>& batch);
  void watchDataDir(const std::string& dataDir);
  void deliverLoop();

  const std::string configPath_;
  const std::string configDir_;
  const std::string configName_;
  const Listener listener_;
  std::unique_ptr<FolderWatcher> watcher_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string dataDir_;
  std::set<std::string> yearDirs_;
  std::set<std::string> paths_;
  std::set<std::string> months_;
  bool everything_ = false;
  bool settings_ = false;
  std::chrono::steady_clock::time_point firstHeld_{};
  std::chrono::steady_clock::time_point lastEvent_{};
  bool stopping_ = false;
  std::thread delivery_;
};

}  // namespace tomeliq
