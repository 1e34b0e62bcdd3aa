#include "search/report_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "search/report_search.h"
#include "temp_folder.h"
#include "util/file_fault.h"

namespace tomeliq {
namespace {

using testing::TempFolder;

std::filesystem::path fsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// Searches with the folder watcher on: once it has reported nothing, a search looks at no file;
// a write it reports is read again even when the file's version looks unchanged.
class ReportWatchTest : public ::testing::Test {
 protected:
  // A report written an hour ago, so that its version counts as settled.
  void putOld(const std::string& rel, const std::string& content) const {
    tmp.put("data/" + rel, content);
    std::filesystem::last_write_time(fsPath(tmp.at("data/" + rel)), anHourAgo);
  }

  std::int64_t reportsFound(const std::string& query) {
    auto found = searchReports(cache, store, query, 10);
    EXPECT_TRUE(found) << (found ? "" : found.error().message);
    return found ? found->reports : -1;
  }

  // Searches until `done` holds, for up to five seconds; whether it came to hold.
  template <class Done>
  bool eventually(Done done) {
    for (int i = 0; i < 250; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  const std::filesystem::file_time_type anHourAgo =
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  TempFolder tmp;
  ReportStore store{tmp.at("data")};
  SearchCache cache{WatchMode::watch, kSearchKeptFor, tmp.at("cache")};
};

TEST_F(ReportWatchTest, AQuietFolderIsNotLookedAtAndAWriteIsSeen) {
  putOld("2026/0105-a.txt", "古い内容\n");
  putOld("2026/0106-b.txt", "別の日\n");
  const bool quiet = eventually([&] {
    ScopedFileFault counter(0, 0);
    const bool found = reportsFound("古い") == 1;
    return found && counter.calls() == 0;
  });
  ASSERT_TRUE(quiet) << "a search with nothing changed still looked at files";

  // Same size, same time, same file: only the watcher can tell.
  putOld("2026/0105-a.txt", "新規内容\n");
  EXPECT_TRUE(eventually([&] { return reportsFound("新規") == 1; }));
  EXPECT_EQ(reportsFound("古い"), 0);

  // A report added, one removed.
  putOld("2026/0107-c.txt", "新規の追加\n");
  std::filesystem::remove(fsPath(tmp.at("data/2026/0106-b.txt")));
  EXPECT_TRUE(eventually([&] { return reportsFound("新規") == 2 && reportsFound("別の日") == 0; }));
}

TEST_F(ReportWatchTest, WithoutTheWatcherEverySearchLooksAtTheFiles) {
  SearchCache lookOnly{WatchMode::lookOnly, kSearchKeptFor, tmp.at("cache")};
  putOld("2026/0105-a.txt", "内容\n");
  for (int i = 0; i < 3; ++i) {
    ScopedFileFault counter(0, 0);
    ASSERT_TRUE(searchReports(lookOnly, store, "内容", 10));
    EXPECT_GT(counter.calls(), 0u);
  }
}

}  // namespace
}  // namespace tomeliq
