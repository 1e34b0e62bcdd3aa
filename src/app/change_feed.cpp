#include "app/change_feed.h"

#include <cstdio>

#include "store/report_dates.h"
#include "store/report_names.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace tomeliq {

ChangeFeed::ChangeFeed(std::string configPath, Listener listener)
    : configPath_(std::move(configPath)),
      configDir_(configPath_.empty() ? std::string() : parentDir(configPath_)),
      configName_(configPath_.empty() ? std::string() : std::string(baseName(configPath_))),
      listener_(std::move(listener)) {}

Result<std::unique_ptr<ChangeFeed>> ChangeFeed::start(std::string dataDir, std::string configPath, Listener listener) {
  std::unique_ptr<ChangeFeed> feed(new ChangeFeed(std::move(configPath), std::move(listener)));
  ChangeFeed* self = feed.get();
  feed->watcher_ = TRY(newFolderWatcher([self](const std::vector<WatchEvent>& batch) { self->onBatch(batch); }));
  feed->delivery_ = std::thread([self] { self->deliverLoop(); });
  feed->retarget(dataDir);
  return feed;
}

ChangeFeed::~ChangeFeed() {
  // The watcher goes first, so no batch arrives at a feed being taken apart.
  watcher_.reset();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (delivery_.joinable()) delivery_.join();
}

void ChangeFeed::retarget(const std::string& dataDir) {
  // The settings folder is made when missing: another process may write the first settings.
  if (!configDir_.empty() && !watcher_->watch(configDir_) && makeDirs(configDir_)) (void)watcher_->watch(configDir_);
  std::set<std::string> old;
  std::string oldDir;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(yearDirs_, {});
    oldDir = std::exchange(dataDir_, cleanPath(dataDir));
  }
  for (const std::string& dir : old) watcher_->unwatch(dir);
  if (!oldDir.empty() && oldDir != configDir_) watcher_->unwatch(oldDir);
  watchDataDir(cleanPath(dataDir));
}

void ChangeFeed::watchDataDir(const std::string& dataDir) {
  // The data folder first, so a year folder made while its siblings are listed is still seen.
  if (!watcher_->watch(dataDir)) return;
  auto entries = listDir(dataDir);
  if (!entries || !*entries) return;
  for (const DirEntry& entry : **entries) {
    if (!entry.isDir || !matchYearFolder(entry.name)) continue;
    const std::string year = joinPath(dataDir, entry.name);
    if (watcher_->watch(year)) {
      std::lock_guard lock(mutex_);
      if (dataDir_ == dataDir) yearDirs_.insert(year);
    }
  }
}

std::vector<std::string> ChangeFeed::watched() const { return watcher_->watched(); }

void ChangeFeed::onBatch(const std::vector<WatchEvent>& batch) {
  {
    std::lock_guard lock(mutex_);
    std::vector<std::string> newYears;
    for (const WatchEvent& e : batch) {
      if (e.kind == WatchEvent::Kind::overflow) {
        everything_ = true;
        continue;
      }
      if (!configDir_.empty() && e.folder == configDir_ && e.name == configName_) {
        settings_ = true;
        continue;
      }
      if (e.folder == dataDir_) {
        const auto year = matchYearFolder(e.name);
        if (e.name.empty() || year) everything_ = true;
        if (year && e.kind == WatchEvent::Kind::changed) newYears.push_back(joinPath(dataDir_, e.name));
        if (year && e.kind == WatchEvent::Kind::removed) yearDirs_.erase(joinPath(dataDir_, e.name));
        continue;
      }
      if (!yearDirs_.contains(e.folder)) continue;
      if (e.name.empty()) {
        everything_ = true;  // the year folder itself went away
        continue;
      }
      const auto year = matchYearFolder(baseName(e.folder));
      std::int64_t month = 0;
      if (const auto monthly = matchMonthlyName(e.name)) {
        month = monthly->month;
      } else if (const auto daily = matchDailyName(e.name)) {
        if (year && isValidDate(*year, daily->month, daily->day)) month = daily->month;
      }
      if (!year || month < 1 || month > 12) continue;
      paths_.insert(joinPath(e.folder, e.name));
      months_.insert(monthKey(*year, month));
    }
    // A new year folder is watched before this batch can be handed on (the delivery takes this
    // lock): a listener that lists it on `everything` hears of every file written there after.
    for (const std::string& dir : newYears) {
      if (watcher_->watch(dir)) yearDirs_.insert(dir);
    }
    const auto now = std::chrono::steady_clock::now();
    if (firstHeld_ == std::chrono::steady_clock::time_point{}) firstHeld_ = now;
    lastEvent_ = now;
  }
  changed_.notify_all();
}

void ChangeFeed::deliverLoop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || firstHeld_ != Clock::time_point{}; });
    if (stopping_) return;
    // Until the burst has been quiet for a moment, or has been held for long enough.
    for (;;) {
      const auto due = std::min(lastEvent_ + kQuiet, firstHeld_ + kMostHeld);
      if (Clock::now() >= due || stopping_) break;
      changed_.wait_until(lock, due);
    }
    if (stopping_) return;
    FolderChanges changes;
    changes.paths.assign(paths_.begin(), paths_.end());
    changes.months.assign(months_.begin(), months_.end());
    changes.everything = std::exchange(everything_, false);
    changes.settings = std::exchange(settings_, false);
    paths_.clear();
    months_.clear();
    firstHeld_ = {};
    if (changes.empty()) continue;
    lock.unlock();
    listener_(changes);
    lock.lock();
  }
}

}  // namespace tomeliq
