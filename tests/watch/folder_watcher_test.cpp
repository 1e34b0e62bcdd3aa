/*
 * Checks that changes made to real folders arrive as events with the right kind, folder and name.
 * The watcher hands batches to a recorder's listener, which stores them under a mutex and wakes
 * the test waiting for one of them. Each test makes its change after watching the folder, then
 * waits for the matching event, so the order and grouping in which events arrive do not matter.
 */
#include "watch/folder_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "temp_folder.h"
#include "util/file_io.h"

namespace tomeliq {
namespace {

using namespace std::chrono_literals;
using Kind = WatchEvent::Kind;

// Collects every event and lets a test wait for the one it expects.
class Recorder {
 public:
  // The listener keeps a pointer to this recorder, so the recorder has to outlive the watcher. The
  // tests declare it first, which destroys it last.
  FolderWatcher::Listener listener() {
    return [this](const std::vector<WatchEvent>& batch) {
      std::lock_guard lock(mutex_);
      events_.insert(events_.end(), batch.begin(), batch.end());
      arrived_.notify_all();
    };
  }

  // Waits up to five seconds for an event on `name` of `kind`, and takes it out of the record.
  bool waitFor(Kind kind, const std::string& folder, const std::string& name) {
    std::unique_lock lock(mutex_);
    // The predicate runs before the first sleep as well, so an event that came before the call is
    // found at once. It runs with the mutex held, which lets it erase the match; that one event
    // then cannot satisfy a later wait for the same kind and name.
    return arrived_.wait_for(lock, 5s, [&] {
      for (std::size_t i = 0; i < events_.size(); ++i) {
        const WatchEvent& e = events_[i];
        if (e.kind == kind && e.folder == folder && e.name == name) {
          events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
          return true;
        }
      }
      return false;
    });
  }

  std::string seen() {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const WatchEvent& e : events_) out += " " + std::to_string(static_cast<int>(e.kind)) + ":" + e.name;
    return out;
  }

  std::vector<WatchEvent> takeAfter(std::chrono::milliseconds quiet) {
    // The sleep comes before the lock, because holding the mutex meanwhile would block the
    // listener and keep out the late events this call is meant to collect.
    std::this_thread::sleep_for(quiet);
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<WatchEvent> events_;
};

TEST(FolderWatcher, ReportsEachWayAFileChanges) {
  testing::TempFolder tmp;
  Recorder seen;
  auto watcher = newFolderWatcher(seen.listener());
  ASSERT_TRUE(watcher) << watcher.error().message;
  // An empty name gives the folder's path with a separator at its end. Cutting that off leaves the
  // form the events must carry, as waitFor compares folders as exact strings.
  const std::string dir = tmp.at("");
  const std::string folder = dir.substr(0, dir.size() - 1);
  ASSERT_TRUE((*watcher)->watch(folder));
  ASSERT_TRUE((*watcher)->watch(folder)) << "watching twice is no error";

  struct Step {
    const char* what;
    std::function<void()> act;
    Kind kind;
    std::string name;
  };
  // The steps build on each other, so their order matters: each works on the file the one before
  // left behind. One rename gives two events, so the row for the new name does nothing itself and
  // just waits for the second.
  const Step steps[] = {
      {"created", [&] { tmp.put("1220.txt", "a"); }, Kind::changed, "1220.txt"},
      {"written in place", [&] { tmp.put("1220.txt", "longer"); }, Kind::changed, "1220.txt"},
      {"replaced atomically", [&] { ASSERT_TRUE(writeFileAtomic(tmp.at("1220.txt"), "new")); }, Kind::changed,
       "1220.txt"},
      {"renamed: old name", [&] { std::filesystem::rename(tmp.at("1220.txt"), tmp.at("1220-moved.txt")); },
       Kind::removed, "1220.txt"},
      {"renamed: new name", [] {}, Kind::changed, "1220-moved.txt"},
      {"deleted", [&] { std::filesystem::remove(tmp.at("1220-moved.txt")); }, Kind::removed, "1220-moved.txt"},
      {"a folder made", [&] { std::filesystem::create_directory(tmp.at("2027")); }, Kind::changed, "2027"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_TRUE(seen.waitFor(step.kind, folder, step.name)) << step.what << "; seen:" << seen.seen();
  }
}

TEST(FolderWatcher, UnwatchedAndMissingFolders) {
  testing::TempFolder tmp;
  Recorder seen;
  auto watcher = newFolderWatcher(seen.listener());
  ASSERT_TRUE(watcher) << watcher.error().message;
  std::filesystem::create_directory(tmp.at("a"));
  std::filesystem::create_directory(tmp.at("b"));
  ASSERT_TRUE((*watcher)->watch(tmp.at("a")));
  ASSERT_TRUE((*watcher)->watch(tmp.at("b")));
  (*watcher)->unwatch(tmp.at("a"));
  EXPECT_EQ((*watcher)->watched(), std::vector<std::string>{tmp.at("b")});

  tmp.put("a/x.txt", "not watched");
  tmp.put("b/y.txt", "watched");
  ASSERT_TRUE(seen.waitFor(Kind::changed, tmp.at("b"), "y.txt"));
  // The write in the unwatched folder came before the one already reported, and another 100ms
  // gives a stray event time to show up.
  for (const WatchEvent& e : seen.takeAfter(100ms)) EXPECT_NE(e.folder, tmp.at("a")) << e.name;

  const auto missing = (*watcher)->watch(tmp.at("none"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find(tmp.at("none")), std::string::npos) << missing.error().message;
}

#ifdef __linux__
// Windows may keep a watched folder as "delete pending" without a word; the watch of the folder
// above it is what reports the removal there.
TEST(FolderWatcher, AWatchedFolderThatGoesAwayIsReported) {
  testing::TempFolder tmp;
  Recorder seen;
  auto watcher = newFolderWatcher(seen.listener());
  ASSERT_TRUE(watcher) << watcher.error().message;
  std::filesystem::create_directory(tmp.at("2026"));
  ASSERT_TRUE((*watcher)->watch(tmp.at("2026")));
  std::filesystem::remove(tmp.at("2026"));
  // The empty name marks an event about the watched folder itself, not about an entry in it.
  EXPECT_TRUE(seen.waitFor(Kind::removed, tmp.at("2026"), ""));
}
#endif

}  // namespace
}  // namespace tomeliq
