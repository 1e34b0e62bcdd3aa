#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "history/content_hash.h"
#include "history/history_database.h"
#include "temp_folder.h"

namespace tomeliq {
namespace {

using testing::TempFolder;

std::int64_t userVersion(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return v;
}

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
  EXPECT_FALSE(db->read(9999).value().has_value());
  EXPECT_TRUE(db->listReport("/other", "daily:2026-12-20").value().empty());

  // Removing a snapshot drops its content only when no other snapshot uses it.
  ASSERT_TRUE(db->remove({*b1}).has_value());
  EXPECT_EQ(db->contentCount().value(), 1);
  ASSERT_TRUE(db->remove({*a1, *a3}).has_value());
  EXPECT_EQ(db->contentCount().value(), 1);  // still the other report's
  ASSERT_TRUE(db->remove({*a2}).has_value());
  EXPECT_EQ(db->contentCount().value(), 0);
  EXPECT_EQ(db->integrityCheck().value(), "ok");
}

TEST(HistoryDatabase, AReplacedSnapshotTakesTheNewTextAndDropsTheOldOneNoLongerUsed) {
  TempFolder tmp;
  auto db = HistoryDatabase::open(tmp.at("h.sqlite3")).value();
  const std::string big(300000, 'y');  // written into its blob in pieces
  const auto kept = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000, "kept").value();
  // A window's own snapshot, though its text is the latest one's.
  const auto window =
      db->add("/d", "daily:2026-12-20", "2026/1220.txt", 2000, "kept", HistoryDatabase::Repeat::add).value();
  EXPECT_NE(window, kept);
  EXPECT_EQ(db->contentCount().value(), 1);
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
  EXPECT_FALSE(db->replace(9999, "2026/1220.txt", 5000, "x").value());
  ASSERT_TRUE(db->replace(window, "2026/1220.txt", 5000, big).value());
  EXPECT_EQ(db->read(window).value()->second, big);
  EXPECT_EQ(db->integrityCheck().value(), "ok");
}

TEST(HistoryDatabase, OfTwoSnapshotsInOneMillisecondTheLaterWrittenIsTheLatest) {
  TempFolder tmp;
  auto db = HistoryDatabase::open(tmp.at("h.sqlite3")).value();
  ASSERT_TRUE(db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000, "before"));
  const auto newest = db->add("/d", "daily:2026-12-20", "2026/1220.txt", 1000, "after").value();
  const auto rows = db->latestPerReport("/d").value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, newest);
}

TEST(HistoryDatabase, LatestPerReportGivesEachReportsNewestSnapshot) {
  TempFolder tmp;
  auto db = HistoryDatabase::open(tmp.at("h.sqlite3")).value();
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
  EXPECT_EQ(userVersion(path), 99);
}

TEST(HistoryDatabase, AFileThatIsNotADatabaseFailsToOpenWithItsPath) {
  TempFolder tmp;
  tmp.put("junk.sqlite3", std::string(4096, 'j'));
  const auto opened = HistoryDatabase::open(tmp.at("junk.sqlite3"));
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().message, "open " + tmp.at("junk.sqlite3") + ": file is not a database");
}

}  // namespace
}  // namespace tomeliq
