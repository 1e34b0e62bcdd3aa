#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "history/content_hash.h"
#include "history/history_paths.h"
#include "history/line_changes.h"
#include "history/retention.h"
#include "history/snapshot_pace.h"
#include "test_env.h"

namespace tomeliq {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

TEST(SnapshotPace, OnePerFiveMinutesOfEditingButAlwaysTheFirstAndOutsideChanges) {
  const SnapshotPace::Clock::time_point t0{std::chrono::hours(1000)};
  struct Step {
    const char* what;
    const char* key;
    SnapshotPace::Clock::duration at;
    const char* previous;  // what the file held before this write
    const char* written;
    ReplaceReason reason;
    bool wantsSnapshot;
  };
  const char* a = "daily:2026-12-20";
  const char* b = "monthly:2026-12";
  const std::vector<Step> steps{
      {"first write of the session", a, seconds(0), "v0", "v1", ReplaceReason::edit, true},
      {"a second later", a, seconds(1), "v1", "v2", ReplaceReason::edit, false},
      {"just short of five minutes", a, minutes(5) - seconds(1), "v2", "v3", ReplaceReason::edit, false},
      {"another report's first write", b, minutes(5) - seconds(1), "w0", "w1", ReplaceReason::edit, true},
      {"five minutes after the snapshot", a, minutes(5), "v3", "v4", ReplaceReason::edit, true},
      {"soon after", a, minutes(6), "v4", "v5", ReplaceReason::edit, false},
      {"a restore keeps whatever the pace", a, minutes(6), "v5", "v6", ReplaceReason::keepAll, true},
      {"changed from outside since the last write", a, minutes(7), "outside", "v7", ReplaceReason::edit, true},
      {"the session's own text again", a, minutes(8), "v7", "v8", ReplaceReason::edit, false},
  };
  SnapshotPace pace;
  for (const Step& s : steps) {
    const auto now = t0 + s.at;
    const bool wants = pace.wantsSnapshot(s.key, s.previous, s.reason, now);
    EXPECT_EQ(wants, s.wantsSnapshot) << s.what;
    if (wants) pace.tookSnapshot(s.key, now);
    pace.wrote(s.key, s.written);
  }
}

TEST(Retention, KeepsAWeekThinsToOneADayUpToNinetyDaysThenRemoves) {
  constexpr std::int64_t kHour = 60 * 60 * 1000;
  const std::int64_t now = 1000 * kDayMs;
  auto at = [&](std::int64_t daysAgo, std::int64_t hour) { return now - daysAgo * kDayMs + hour * kHour; };
  auto dayOf = [&](std::int64_t ms) { return ms / kDayMs; };
  struct Row {
    std::int64_t id;
    const char* report;
    std::int64_t takenMs;
    bool removed;
  };
  const std::vector<Row> rows{
      {1, "a", at(0, -1), false},        // an hour ago
      {2, "a", at(6, -1), false},        // a week less an hour: all kept
      {3, "a", at(6, -2), false},
      {4, "a", at(10, 1), true},         // ten days ago, same day as 5 and 6: only the latest stays
      {5, "a", at(10, 3), false},
      {6, "a", at(10, 2), true},
      {7, "b", at(10, 1), false},        // another report's day of its own
      {8, "a", at(11, 5), false},        // the only one of its day
      {9, "a", at(89, 1), false},        // just inside ninety days
      {10, "a", at(90, 0), true},        // ninety days: gone
      {11, "b", at(400, 0), true},       // a deleted report's old snapshot: gone too
      {12, "a", at(7, 0), false},        // exactly a week: thinned, but alone on its day
  };
  std::vector<SnapshotAge> ages;
  for (const Row& r : rows) ages.push_back({r.id, r.report, r.takenMs, dayOf(r.takenMs)});
  const std::vector<std::int64_t> gone = snapshotsToRemove(ages, now);
  for (const Row& r : rows) {
    const bool isGone = std::find(gone.begin(), gone.end(), r.id) != gone.end();
    EXPECT_EQ(isGone, r.removed) << "snapshot " << r.id;
  }
  EXPECT_EQ(gone.size(), 4u);
}

TEST(LineChanges, CountsTheLinesOfAShortestLineDiff) {
  struct Row {
    const char* before;
    const char* after;
    std::int64_t added;
    std::int64_t removed;
  };
  const std::vector<Row> rows{
      {"", "", 0, 0},
      {"", "a\n", 1, 0},
      {"a\nb\nc\n", "a\nb\nc\n", 0, 0},
      {"a\nb\nc\n", "a\nc\n", 0, 1},
      {"a\nb\nc\n", "a\nB\nc\n", 1, 1},
      {"a\nb\nc", "a\nb\nc\nd", 1, 0},
      {"a\r\nb\r\n", "a\nb\n", 0, 0},         // line endings are not a change of line
      {"x\ny\nz\n", "z\ny\nx\n", 2, 2},
      {"一行目\n二行目\n", "一行目\n追加\n二行目\n", 1, 0},
  };
  for (const Row& r : rows) {
    const LineChanges got = lineChanges(r.before, r.after);
    EXPECT_EQ(got.added, r.added) << r.before << " -> " << r.after;
    EXPECT_EQ(got.removed, r.removed) << r.before << " -> " << r.after;
  }
  // Past the search limit every differing line counts.
  std::string many, other;
  for (int i = 0; i < 5000; ++i) many += "a" + std::to_string(i) + "\n", other += "b" + std::to_string(i) + "\n";
  const LineChanges all = lineChanges(many, other);
  EXPECT_EQ(all.added, 5000);
  EXPECT_EQ(all.removed, 5000);
}

TEST(ContentHash, IsSixteenHexDigitsAndTellsContentsApart) {
  EXPECT_EQ(contentHash(""), "cbf29ce484222325");
  EXPECT_EQ(contentHash("a"), "af63dc4c8601ec8c");
  EXPECT_NE(contentHash("ab"), contentHash("ba"));
}

TEST(HistoryDatabasePath, LivesOutsideTheDataFolderInTheUsersDataFolder) {
  ScopedEnv env;
#ifdef _WIN32
  env.set("LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local");
  EXPECT_EQ(historyDatabasePath().value(), "C:\\Users\\u\\AppData\\Local\\Brivane\\history.sqlite3");
  env.unset("LOCALAPPDATA");
  EXPECT_FALSE(historyDatabasePath().has_value());
#else
  env.set("HOME", "/home/u");
  env.set("XDG_DATA_HOME", "/data/x");
  EXPECT_EQ(historyDatabasePath().value(), "/data/x/Brivane/history.sqlite3");
  env.set("XDG_DATA_HOME", "relative");  // not absolute: ignored
  EXPECT_EQ(historyDatabasePath().value(), "/home/u/.local/share/Brivane/history.sqlite3");
  env.unset("XDG_DATA_HOME");
  EXPECT_EQ(historyDatabasePath().value(), "/home/u/.local/share/Brivane/history.sqlite3");
  env.unset("HOME");
  EXPECT_FALSE(historyDatabasePath().has_value());
#endif
}

}  // namespace
}  // namespace tomeliq
