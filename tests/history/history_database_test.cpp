/*
 * Runs the snapshot store on real SQLite files in temporary folders and checks it through its own
 * calls, with a raw connection for the schema version and the journal mode. A snapshot belongs to
 * a data folder and a report key and uses a content that equal texts share, so the tests count
 * snapshots and contents separately. Texts are added whole or through PiecedText, which can differ
 * or fail from one reading to the next. The tests share no file and need no order among them, but
 * inside a test each count rests on the writes before it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>

#include "history/content_hash.h"
#include "history/history_database.h"
#include "temp_folder.h"

namespace tomeliq {
namespace {

using testing::TempFolder;

// Goes through a plain connection, so the answer does not depend on HistoryDatabase. When the
// statement gives no row the result is -1 and not a version.
std::int64_t userVersion(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  // Finalized before the close, because sqlite3_close refuses a connection that still has a
  // statement.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return v;
}

// Returns void because ASSERT_EQ leaves the function it stands in; a failing statement ends this
// helper and marks the test as failed, while the caller goes on.
void execOn(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(HistoryDatabase, StoresIdenticalContentsOnceAndSkipsARepeatOfTheLatest) {
  TempFolder tmp;
  auto db = HistoryDatabase::open(tmp.at("h.sqlite3")).value();
  const std::string big(200000, 'x');
  // Five adds make four snapshots over two contents: a1, a2 and a3 share the big text, b1 has "B",
  // and a4 gets a3's id. Only the report's latest text counts as a repeat, so a3 is a new snapshot
  // although a1 holds the same text.
  const auto a1 = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000, big);
  const auto b1 = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 2000, "B");
  const auto a2 = db->add("/d", "daily:2026-12-21", "2026/1221.txt", 3000, big);  // another report, same text
  const auto a3 = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 4000, big);  // back to the first text
  const auto a4 = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 5000, big);  // same as its latest: nothing
  ASSERT_TRUE(a1 && b1 && a2 && a3 && a4);
  EXPECT_EQ(*a4, *a3);
  EXPECT_EQ(db->snapshotCount().value(), 4);
  EXPECT_EQ(db->contentCount().value(), 2);

  const auto rows = db->listReport("/d", "daily:2026-12-20").value();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].takenMs, 4000);
  EXPECT_EQ(rows[1].takenMs, 2000);
  EXPECT_EQ(rows[2].takenMs, 1000);
  EXPECT_EQ(rows[0].size, 200000);
  EXPECT_EQ(rows[0].hash, contentHash(big));
  EXPECT_EQ(db->read(*a2).value()->second, big);
  EXPECT_EQ(db->read(*b1).value()->second, "B");
  // An unknown id is a success with nothing in it, not an error.
  EXPECT_FALSE(db->read(9999).value().has_value());
  EXPECT_TRUE(db->listReport("/other", "daily:2026-12-20").value().empty());

  // Removing a snapshot drops its content only when no other snapshot uses it.
  ASSERT_TRUE(db->remove({*b1}).has_value());
  // Only "B" is gone; a1, a2 and a3 still use the big text.
  EXPECT_EQ(db->contentCount().value(), 1);
  ASSERT_TRUE(db->remove({*a1, *a3}).has_value());
  EXPECT_EQ(db->contentCount().value(), 1);  // still the other report's
  ASSERT_TRUE(db->remove({*a2}).has_value());
  EXPECT_EQ(db->contentCount().value(), 0);
  EXPECT_EQ(db->integrityCheck().value(), "ok");
}

// A text handed over in pieces, each reading cut at `cut` bytes; `changeAt` > 0 makes the
// readings after the first differ in that byte, `grow` adds bytes to them, `failAt` > 0 makes
// that reading fail.
class PiecedText final : public PreviousText {
 public:
  PiecedText(std::string text, std::size_t cut, int changeAt = 0, bool grow = false, int failAt = 0)
      : text_(std::move(text)), cut_(cut), changeAt_(changeAt), grow_(grow), failAt_(failAt) {}
  [[nodiscard]] std::size_t size() const noexcept override { return text_.size(); }
  // The reading is counted first, so the first one is number 1 and the default failAt of 0 never
  // matches. A failing reading hands over no piece at all. An empty text never calls take and
  // still succeeds. The cut must be above 0, or a text with bytes in it would never come to its
  // end.
  bool eachPiece(const std::function<void(std::string_view)>& take) const override {
    ++readings_;
    if (readings_ == failAt_) return false;
    std::string text = text_;
    // Flipping one bit keeps the length, so only the bytes themselves give the change away. Each
    // reading starts from a fresh copy of text_, so the second and later ones agree with each
    // other.
    if (readings_ > 1 && changeAt_ > 0) text[static_cast<std::size_t>(changeAt_)] ^= 1;
    // size() still gives the old length, one less than the bytes handed over.
    if (readings_ > 1 && grow_) text += "+";
    for (std::size_t at = 0; at < text.size(); at += cut_) take(std::string_view(text).substr(at, cut_));
    return true;
  }
  [[nodiscard]] std::string_view whole() const override { return text_; }

 private:
  std::string text_;
  std::size_t cut_;
  int changeAt_;
  bool grow_;
  int failAt_;
  // Mutable because eachPiece is const yet has to know which reading it is on. The count is never
  // reset, so every add needs an object of its own.
  mutable int readings_ = 0;
};

// A text added in pieces is stored as the whole text would be, shared with an equal content
// already there, and a text whose readings do not agree adds nothing.
TEST(HistoryDatabase, ATextAddedInPiecesIsStoredAsTheWholeTextAndOnlyWhenItsReadingsAgree) {
  std::string large;
  while (large.size() < (3u << 20) + 5) large += "日報の本文、行の終わり。\n";
  // The large text is made of 37-byte lines, 3145740 bytes in all. Cut at 65536 it gives 48 full
  // pieces and a last one of 12 bytes, and the changed byte 3000000 lies in the 46th.
  struct Row {
    const char* what;
    std::string text;
    std::size_t cut;
    int changeAt;
    bool grow;
    int failAt;
    bool storedBefore;  // an equal content is there already
    bool added;
  };
  // The row whose second reading fails passes only if add reads the text at least twice, and the
  // changed row with an equal content stored shows that a match with that content does not spare
  // the second reading.
  const Row rows[] = {
      {"large, cut in odd pieces", large, 65537, 0, false, 0, false, true},
      {"large, one piece", large, large.size(), 0, false, 0, false, true},
      {"large, equal to a stored one", large, 4096, 0, false, 0, true, true},
      {"small, a byte at a time", "朝の本文", 1, 0, false, 0, false, true},
      {"empty", "", 1, 0, false, 0, false, true},
      {"changed between the readings", large, 65536, 3000000, false, 0, false, false},
      {"changed, equal to a stored one", large, 65536, 3000000, false, 0, true, false},
      {"grown between the readings", large, 65536, 0, true, 0, false, false},
      {"first reading fails", large, 65536, 0, false, 1, false, false},
      {"second reading fails", large, 65536, 0, false, 2, false, false},
  };
  for (const Row& row : rows) {
    TempFolder tmp;
    auto db = HistoryDatabase::open(tmp.at("h.sqlite3")).value();
    if (row.storedBefore) {
      ASSERT_TRUE(db->add("/d", "daily:2026-12-21", "2026/1221.txt", 500, row.text)) << row.what;
    }
    // Counted after the optional earlier add, so that the differences below come from the add
    // under test alone.
    const std::int64_t contentsBefore = db->contentCount().value();
    const std::int64_t snapshotsBefore = db->snapshotCount().value();
    const auto added = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000,
                               PiecedText(row.text, row.cut, row.changeAt, row.grow, row.failAt));
    ASSERT_EQ(added.has_value(), row.added) << row.what;
    if (!row.added) {
      // A refused text leaves neither a snapshot nor a partly written content behind.
      EXPECT_EQ(db->snapshotCount().value(), snapshotsBefore) << row.what;
      EXPECT_EQ(db->contentCount().value(), contentsBefore) << row.what;
      EXPECT_EQ(db->integrityCheck().value(), "ok") << row.what;
      continue;
    }
    const auto read = db->read(*added).value();
    ASSERT_TRUE(read) << row.what;
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
    EXPECT_TRUE(read->second == row.text) << row.what;
    EXPECT_EQ(read->first.size, static_cast<std::int64_t>(row.text.size())) << row.what;
    EXPECT_EQ(read->first.hash, contentHash(row.text)) << row.what;
    EXPECT_EQ(db->contentCount().value(), contentsBefore + (row.storedBefore ? 0 : 1)) << row.what;
  }
}

TEST(HistoryDatabase, AReplacedSnapshotTakesTheNewTextAndDropsTheOldOneNoLongerUsed) {
  TempFolder tmp;
  auto db = HistoryDatabase::open(tmp.at("h.sqlite3")).value();
  const std::string big(300000, 'y');  // written into its blob in pieces
  const auto kept = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000, "kept").value();
  // A window's own snapshot, though its text is the latest one's.
  const auto window =
      db->add("/d", "daily:2026-12-20", "2026/1220.txt", 2000, "kept", HistoryDatabase::Repeat::add).value();
  // Without Repeat::add the same text would have given back the id of "kept"; with it there are
  // two snapshots, still over one content.
  EXPECT_NE(window, kept);
  EXPECT_EQ(db->contentCount().value(), 1);
  // The first replace takes the window off the content it shares with the other snapshot, which
  // must survive; the second leaves the big text without a user.
  ASSERT_TRUE(db->replace(window, "2026/1220-題.txt", 3000, big).value());
  ASSERT_TRUE(db->replace(window, "2026/1220-題.txt", 4000, "newest").value());
  EXPECT_EQ(db->contentCount().value(), 2);  // "kept" and "newest": the big text went
  const auto rows = db->listReport("/d", "daily:2026-12-20").value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, window);
  EXPECT_EQ(rows[0].takenMs, 4000);
  EXPECT_EQ(rows[0].relPath, "2026/1220-題.txt");
  EXPECT_EQ(rows[0].size, 6);
  EXPECT_EQ(rows[0].hash, contentHash("newest"));
  EXPECT_EQ(db->read(kept).value()->second, "kept");
  EXPECT_EQ(db->read(window).value()->second, "newest");
  // An id that does not exist is no error either: the call succeeds and answers false.
  EXPECT_FALSE(db->replace(9999, "2026/1220.txt", 5000, "x").value());
  ASSERT_TRUE(db->replace(window, "2026/1220.txt", 5000, big).value());
  EXPECT_EQ(db->read(window).value()->second, big);
  EXPECT_EQ(db->integrityCheck().value(), "ok");
}

TEST(HistoryDatabase, OfTwoSnapshotsInOneMillisecondTheLaterWrittenIsTheLatest) {
  TempFolder tmp;
  auto db = HistoryDatabase::open(tmp.at("h.sqlite3")).value();
  ASSERT_TRUE(db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000, "before"));
  // Both snapshots carry 1000, so the time cannot decide between them and the order of writing has
  // to.
  const auto newest = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000, "after").value();
  const auto rows = db->latestPerReport("/d").value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, newest);
}

TEST(HistoryDatabase, LatestPerReportGivesEachReportsNewestSnapshot) {
  TempFolder tmp;
  auto db = HistoryDatabase::open(tmp.at("h.sqlite3")).value();
  // The file name changes between these two snapshots, but the key makes them one report. The
  // snapshot in /elsewhere is the newest of all and must stay out of the listing for /d.
  ASSERT_TRUE(db->add("/d", "daily:2026-12-20", "2026/1220-a.txt", 1000, "old"));
  ASSERT_TRUE(db->add("/d", "daily:2026-12-20", "2026/1220-b.txt", 3000, "new"));
  ASSERT_TRUE(db->add("/d", "monthly:2026-12", "2026/12-月報.md", 2000, "m"));
  ASSERT_TRUE(db->add("/elsewhere", "daily:2026-12-22", "2026/1222.txt", 9000, "z"));
  const auto rows = db->latestPerReport("/d").value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].reportKey, "daily:2026-12-20");
  EXPECT_EQ(rows[0].relPath, "2026/1220-b.txt");
  EXPECT_EQ(rows[0].takenMs, 3000);
  EXPECT_EQ(rows[1].reportKey, "monthly:2026-12");
}

TEST(HistoryDatabase, SchemaIsVersionedAndWalAndANewerFileIsLeftAlone) {
  TempFolder tmp;
  const std::string path = tmp.at("h.sqlite3");
  {
    auto db = HistoryDatabase::open(path).value();
    ASSERT_TRUE(db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000, "kept"));
  }
  EXPECT_EQ(userVersion(path), HistoryDatabase::kSchemaVersion);
  {
    // SQLite records WAL mode in the file itself, so a fresh connection that sets nothing still
    // reports it.
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(raw);
  }
  // Opening again migrates nothing and keeps the rows.
  EXPECT_EQ(HistoryDatabase::open(path).value()->snapshotCount().value(), 1);

  execOn(path, "PRAGMA user_version = 99");
  const auto newer = HistoryDatabase::open(path);
  ASSERT_FALSE(newer.has_value());
  EXPECT_EQ(newer.error().message,
            "open " + path + ": written by a newer version of the program (schema 99)");
  // The refused open must not have stamped its own version over this one.
  EXPECT_EQ(userVersion(path), 99);
}

TEST(HistoryDatabase, AFileThatIsNotADatabaseFailsToOpenWithItsPath) {
  TempFolder tmp;
  // The junk needs some length, as SQLite takes an empty file for a new database. It looks at the
  // header only on first use, so sqlite3_open alone would not report this file.
  tmp.put("junk.sqlite3", std::string(4096, 'j'));
  const auto opened = HistoryDatabase::open(tmp.at("junk.sqlite3"));
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().message, "open " + tmp.at("junk.sqlite3") + ": file is not a database");
}

}  // namespace
}  // namespace tomeliq
