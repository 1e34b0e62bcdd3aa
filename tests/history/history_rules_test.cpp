/*
 * Checks the calculations behind the history without opening a history database: when to take a
 * snapshot, which ones to drop, how texts are hashed and compared, and where the database file
 * goes. Times are handed in as fixed numbers, so no result depends on when the tests run. The pace
 * steps share one SnapshotPace and must stay in order, and the retention rows are judged together
 * in one call, while the digest and line rows stand alone. The path test works by changing
 * environment variables.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "history/content_hash.h"
#include "history/history_paths.h"
#include "history/line_changes.h"
#include "history/retention.h"
#include "history/sha256.h"
#include "history/snapshot_pace.h"
#include "test_env.h"

namespace tomeliq {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

TEST(SnapshotPace, KeepsTheNewestTextInOneSnapshotPerFiveMinutesAndEveryTextNotOurOwn) {
  const SnapshotPace::Clock::time_point t0{std::chrono::hours(1000)};
  struct Step {
    const char* what;
    const char* key;
    SnapshotPace::Clock::duration at;
    const char* previous;  // what the file held before this write
    const char* written;
    ReplaceReason reason;
    bool keepPrevious;
    bool newWindow;
  };
  const char* a = "daily:2026-12-20";
  const char* b = "monthly:2026-12";
  // Each step builds on the ones before it. Window a opens at 0:00, so 4:59 still falls inside it
  // and 5:00 opens the next. The restore at 6:00 opens another after only one minute. At 8:00 the
  // file holds "v9" where "v8" was last written, which a comparison of lengths would miss. An
  // empty previous text is never kept, and at 9:00 it does not open a window for a report that
  // already has one.
  const std::vector<Step> steps{
      {"first write of the session", a, seconds(0), "v0", "v1", ReplaceReason::edit, true, true},
      {"a second later", a, seconds(1), "v1", "v2", ReplaceReason::edit, false, false},
      {"just short of five minutes", a, minutes(5) - seconds(1), "v2", "v3", ReplaceReason::edit, false, false},
      {"another report's first write", b, minutes(5) - seconds(1), "w0", "w1", ReplaceReason::edit, true, true},
      {"five minutes after the window began", a, minutes(5), "v3", "v4", ReplaceReason::edit, false, true},
      {"soon after", a, minutes(6), "v4", "v5", ReplaceReason::edit, false, false},
      {"a restore keeps whatever the pace", a, minutes(6), "v5", "v6", ReplaceReason::keepAll, true, true},
      {"changed from outside since the last write", a, minutes(7), "outside", "v7", ReplaceReason::edit, true, true},
      {"the session's own text again", a, minutes(8), "v7", "v8", ReplaceReason::edit, false, false},
      {"changed from outside to the same length", a, minutes(8), "v9", "v10", ReplaceReason::edit, true, true},
      {"an emptied file has nothing to keep", a, minutes(9), "", "v11", ReplaceReason::edit, false, false},
      {"a new report's first write", "daily:2026-12-21", minutes(9), "", "n1", ReplaceReason::edit, false, true},
  };
  SnapshotPace pace;
  std::uint64_t lastWindow = 0;
  std::map<std::string, std::uint64_t> windowOf;
  for (const Step& s : steps) {
    const SnapshotPace::Plan plan = pace.replacing(s.key, s.previous, s.written, s.reason, t0 + s.at);
    EXPECT_EQ(plan.keepPrevious, s.keepPrevious) << s.what;
    EXPECT_EQ(plan.newWindow, s.newWindow) << s.what;
    // Window numbers rise across all reports, not per report: the one for b at 4:59 is above a's
    // first, and a's next at 5:00 is above b's. Starting from 0 also requires the first number to
    // be at least 1.
    if (s.newWindow) {
      EXPECT_GT(plan.window, lastWindow) << s.what;
      lastWindow = plan.window;
    } else {
      // A step inside a window must name the window its own report had last, even when another
      // report has opened one since.
      EXPECT_EQ(plan.window, windowOf[s.key]) << s.what;
    }
    windowOf[s.key] = plan.window;
  }
}

TEST(Sha256, GivesTheStandardDigests) {
  // Writes the high four bits first, so the byte 0xe3 becomes "e3".
  const auto hex = [](const Sha256Digest& digest) {
    std::string out;
    for (std::uint8_t b : digest) {
      out += "0123456789abcdef"[b >> 4];
      out += "0123456789abcdef"[b & 15];
    }
    return out;
  };
  struct Row {
    std::string input;
    const char* digest;
  };
  const std::vector<Row> rows{
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"日報", "aabb91da0d2e09c96789a69caa90da66ea338f43f5954d112e8ba625adab30c8"},
  };
  for (const Row& r : rows) {
    // Both implementations are held to the published digest, so they cannot pass by sharing a
    // mistake.
    EXPECT_EQ(hex(sha256(r.input)), r.digest) << r.input.substr(0, 60);
    EXPECT_EQ(hex(sha256Portable(r.input)), r.digest) << r.input.substr(0, 60);
  }
  // Every length around the block's edges, with and without the processor's instructions.
  std::string text;
  // The text grows after each check, so it is exactly n bytes long when compared. With 55 bytes
  // the padding and the length still fit one 64-byte block; with 56 they need a second.
  for (int n = 0; n < 300; ++n, text.push_back(static_cast<char>('a' + n % 26))) {
    EXPECT_EQ(sha256(text), sha256Portable(text)) << n;
  }
}

// The digest taken piece by piece is the whole text's: lengths around the block's edges, cut
// into pieces of every kind of size, one byte at a time included.
TEST(Sha256Hasher, GivesTheWholeTextsDigestWhereverItIsCut) {
  std::string text;
  // The unsigned product wraps by definition, so the bytes are the same on every run and platform.
  for (int n = 0; n < 70000; ++n) text.push_back(static_cast<char>((n * 2654435761U) >> 13));
  const std::size_t pieceSizes[] = {1, 3, 55, 56, 63, 64, 65, 128, 1000, 65536};
  for (const std::size_t length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4096, 70000}) {
    const std::string_view input = std::string_view(text).substr(0, length);
    for (const std::size_t piece : pieceSizes) {
      Sha256Hasher hasher;
      // The last piece may be short: 65 bytes in pieces of 64 are fed as 64 and 1. Length 0 feeds
      // nothing, and the digest must still be that of the empty text.
      for (std::size_t at = 0; at < length; at += piece) hasher.feed(input.substr(at, piece));
      EXPECT_EQ(hasher.digest(), sha256(input)) << length << " in pieces of " << piece;
    }
  }
}

TEST(Retention, KeepsAWeekThinsToOneADayUpToNinetyDaysThenRemoves) {
  constexpr std::int64_t kHour = 60 * 60 * 1000;
  const std::int64_t now = 1000 * kDayMs;
  // Hours count from the start of the day that many days back, as now is itself the start of day
  // 1000. So at(10, 3) is hour 3 of day 990, and at(6, -1) is hour 23 of day 993.
  auto at = [&](std::int64_t daysAgo, std::int64_t hour) { return now - daysAgo * kDayMs + hour * kHour; };
  auto dayOf = [&](std::int64_t ms) { return ms / kDayMs; };
  struct Row {
    std::int64_t id;
    const char* report;
    std::int64_t takenMs;
    bool removed;
  };
  // Snapshot 12 lies on day 993 together with 2 and 3, which are less than a week old, and it is
  // kept all the same. Snapshot 11 goes although it is alone on its day, because the age limit
  // comes before the one-a-day rule.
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
  // The day number is worked out here and passed along with the time, so the grouping by day
  // follows what the caller supplies.
  for (const Row& r : rows) ages.push_back({r.id, r.report, r.takenMs, dayOf(r.takenMs)});
  const std::vector<std::int64_t> gone = snapshotsToRemove(ages, now);
  for (const Row& r : rows) {
    const bool isGone = std::find(gone.begin(), gone.end(), r.id) != gone.end();
    EXPECT_EQ(isGone, r.removed) << "snapshot " << r.id;
  }
  // Exactly 4, 6, 10 and 11. The loop above would not notice an id listed twice or one that is in
  // no row.
  EXPECT_EQ(gone.size(), 4u);
}

TEST(LineChanges, CountsTheLinesOfAShortestLineDiff) {
  struct Row {
    const char* before;
    const char* after;
    std::int64_t added;
    std::int64_t removed;
  };
  // Turning x, y, z around can keep only one line in place, so the shortest diff removes two and
  // adds two.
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
  // The two texts share no line, so an exact search would also give 5000 and 5000.
  const LineChanges all = lineChanges(many, other);
  EXPECT_EQ(all.added, 5000);
  EXPECT_EQ(all.removed, 5000);
}

TEST(ContentHash, IsSixteenHexDigitsAndTellsContentsApart) {
  // Fixed values catch any change to the function, and the empty text has a full sixteen digits as
  // well.
  EXPECT_EQ(contentHash(""), "cbf29ce484222325");
  EXPECT_EQ(contentHash("a"), "af63dc4c8601ec8c");
  // The same bytes in another order, which a plain sum would not tell apart.
  EXPECT_NE(contentHash("ab"), contentHash("ba"));
}

TEST(HistoryDatabasePath, LivesOutsideTheDataFolderInTheUsersDataFolder) {
  ScopedEnv env;
#ifdef _WIN32
  env.set("LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local");
  EXPECT_EQ(historyDatabasePath().value(), "C:\\Users\\u\\AppData\\Local\\Brivane\\history.sqlite3");
  // There is no second place to look on Windows: without this variable the call fails.
  env.unset("LOCALAPPDATA");
  EXPECT_FALSE(historyDatabasePath().has_value());
#else
  // HOME stays set through the next checks, so the first result shows that XDG_DATA_HOME goes
  // before it and the later ones show the fallback.
  env.set("HOME", "/home/u");
  env.set("XDG_DATA_HOME", "/data/x");
  EXPECT_EQ(historyDatabasePath().value(), "/data/x/Brivane/history.sqlite3");
  env.set("XDG_DATA_HOME", "relative");  // not absolute: ignored
  EXPECT_EQ(historyDatabasePath().value(), "/home/u/.local/share/Brivane/history.sqlite3");
  env.unset("XDG_DATA_HOME");
  EXPECT_EQ(historyDatabasePath().value(), "/home/u/.local/share/Brivane/history.sqlite3");
  // With neither variable set the result is an error, not a path relative to the current folder.
  env.unset("HOME");
  EXPECT_FALSE(historyDatabasePath().has_value());
#endif
}

}  // namespace
}  // namespace tomeliq
