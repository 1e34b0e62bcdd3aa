// The store with the history attached, on real folders and a real SQLite file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "history/content_hash.h"
#include "history/history_database.h"
#include "history/report_history.h"
#include "store/report_store.h"
#include "util/file_version.h"
#include "temp_folder.h"

namespace tomeliq {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using testing::TempFolder;

// A clock the test moves by hand.
struct FakeClock {
  std::shared_ptr<ReportHistory::Clock::time_point> now =
      std::make_shared<ReportHistory::Clock::time_point>(std::chrono::hours(24 * 20000));
  std::function<ReportHistory::Clock::time_point()> fn() const {
    return [now = now] { return *now; };
  }
  void advance(ReportHistory::Clock::duration d) const { *now += d; }
};

class StoreHistoryTest : public ::testing::Test {
 protected:
  std::string dbPath() const { return tmp.at("share/Brivane/history.sqlite3"); }
  std::shared_ptr<ReportHistory> newSession() const { return std::make_shared<ReportHistory>(dbPath(), clock.fn()); }
  std::vector<std::string> snapshotTexts(ReportHistory& h, const std::string& key) const {
    std::vector<std::string> out;
    const std::vector<SnapshotRow> rows = h.listReport(tmp.at("data"), key).value();
    for (const SnapshotRow& r : rows) out.push_back(h.read(r.id).value()->second);
    return out;
  }
  Result<ReportDocument> save(const ReportStore& store, const std::string& text) const {
    return store.SaveReport("daily", 2026, 12, 20, text, "", "txt");
  }

  TempFolder tmp;
  FakeClock clock;
};

using Texts = std::vector<std::string>;

TEST_F(StoreHistoryTest, KeepsThePreviousTextAtMostOnceEveryFiveMinutesAndAtEachSessionsFirstWrite) {
  tmp.put("data/2026/1220.txt", "v0");
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(save(store, "v1"));  // the session's first write keeps v0
  clock.advance(minutes(1));
  ASSERT_TRUE(save(store, "v2"));
  clock.advance(minutes(3) + seconds(59));
  ASSERT_TRUE(save(store, "v3"));
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), Texts{"v0"});
  clock.advance(seconds(1));  // five minutes since v0 was kept
  ASSERT_TRUE(save(store, "v4"));
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"v3", "v0"}));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v4");

  // A new session's first write keeps the text at once.
  clock.advance(seconds(10));
  auto next = newSession();
  const ReportStore again(tmp.at("data"), next);
  ASSERT_TRUE(save(again, "v5"));
  EXPECT_EQ(snapshotTexts(*next, "daily:2026-12-20"), (Texts{"v4", "v3", "v0"}));
  EXPECT_EQ(history->problem(), "");
}

TEST_F(StoreHistoryTest, AppendsOutsideChangesAndRestoresKeepThePreviousText) {
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(store.AppendToMonthly(2026, 12, "一", "md"));  // the new, empty report: nothing to keep
  ASSERT_TRUE(store.AppendToMonthly(2026, 12, "二", "md"));
  EXPECT_EQ(snapshotTexts(*history, "monthly:2026-12"), Texts{"一"});

  tmp.put("data/2026/1220.txt", "mine");
  ASSERT_TRUE(save(store, "mine 2"));
  clock.advance(seconds(5));
  tmp.put("data/2026/1220.txt", "theirs");  // another program writes the file
  ASSERT_TRUE(save(store, "mine 3"));       // within five minutes, yet theirs is kept
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"theirs", "mine"}));

  // The checked save of a restore keeps the current text whatever the pace, and writes only
  // while the file is the version the page saw.
  clock.advance(seconds(5));
  const std::string path = tmp.at("data/2026/1220.txt");
  const auto seen = fileVersionOf(path).value();
  tmp.put("data/2026/1220.txt", "theirs again, a longer text");
  const auto refused = store.SaveReportChecked(path, seen, "mine", ReplaceReason::keepAll);
  ASSERT_TRUE(refused.has_value()) << refused.error().message;
  EXPECT_TRUE(refused->conflict);
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "theirs again, a longer text");
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"theirs", "mine"}));
  const auto restored =
      store.SaveReportChecked(path, fileVersionOf(path).value(), "mine", ReplaceReason::keepAll);
  ASSERT_TRUE(restored.has_value()) << restored.error().message;
  EXPECT_FALSE(restored->conflict);
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "mine");
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"theirs again, a longer text", "theirs", "mine"}));

  // The losing side of a conflict, kept beside the report, is a snapshot too.
  clock.advance(seconds(1));
  ASSERT_TRUE(store.SaveConflictCopy(path, "the page's text that lost", *clock.now));
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20")[0], "the page's text that lost");

  // A checked append keeps the monthly report's text before it, at the same pace.
  clock.advance(minutes(5));
  const std::string monthly = tmp.at("data/2026/12-月報.md");
  ASSERT_TRUE(store.AppendToMonthlyChecked(2026, 12, monthly, fileVersionOf(monthly).value(), "三", "md"));
  EXPECT_EQ(snapshotTexts(*history, "monthly:2026-12"), (Texts{"一\n二", "一"}));
}

TEST_F(StoreHistoryTest, OpeningThinsOldSnapshotsToOneADayAndRemovesThemAfterNinetyDays) {
  const std::int64_t now = epochMs(*clock.now);
  {
    auto db = HistoryDatabase::open((tmp.mkdir("share/Brivane"), dbPath())).value();
    const std::string data = tmp.at("data");
    ASSERT_TRUE(db->add(data, "daily:2026-01-01", "2026/0101.txt", now - 1 * kDayMs, "recent a"));
    ASSERT_TRUE(db->add(data, "daily:2026-01-01", "2026/0101.txt", now - 1 * kDayMs + 60000, "recent b"));
    ASSERT_TRUE(db->add(data, "daily:2026-01-01", "2026/0101.txt", now - 30 * kDayMs, "old morning"));
    ASSERT_TRUE(db->add(data, "daily:2026-01-01", "2026/0101.txt", now - 30 * kDayMs + 60000, "old noon"));
    ASSERT_TRUE(db->add(data, "daily:2026-01-01", "2026/0101.txt", now - 91 * kDayMs, "ancient"));
  }
  auto history = newSession();
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-01-01"), (Texts{"recent b", "recent a", "old noon"}));
  auto db = HistoryDatabase::open(dbPath()).value();
  EXPECT_EQ(db->contentCount().value(), 3);  // the contents of removed snapshots went with them
}

TEST_F(StoreHistoryTest, AHistoryThatCannotBeOpenedNeverStopsASave) {
  tmp.put("share", "a file where the history's folder should be");
  tmp.put("data/2026/1220.txt", "v0");
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  const auto saved = save(store, "v1");
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v1");
  EXPECT_EQ(history->problem(), "stat " + tmp.at("share") + "/Brivane: Not a directory");
  ASSERT_TRUE(save(store, "v2"));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v2");
  EXPECT_FALSE(history->listReport(tmp.at("data"), "daily:2026-12-20").has_value());

  // And one whose folder takes no writes (as root the permission bits do not stop us, so the
  // file's place is a folder).
  std::filesystem::create_directories(tmp.at("other/Brivane/history.sqlite3"));
  auto blocked = std::make_shared<ReportHistory>(tmp.at("other/Brivane/history.sqlite3"), clock.fn());
  const ReportStore store2(tmp.at("data"), blocked);
  ASSERT_TRUE(save(store2, "v3"));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v3");
  EXPECT_NE(blocked->problem(), "");
}

TEST_F(StoreHistoryTest, AnUnwritableHistoryFolderStillSavesTheReport) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes through permission bits";
  tmp.mkdir("share/Brivane");
  ::chmod(tmp.at("share/Brivane").c_str(), 0555);
  tmp.put("data/2026/1220.txt", "v0");
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(save(store, "v1"));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v1");
  EXPECT_NE(history->problem(), "");
  ::chmod(tmp.at("share/Brivane").c_str(), 0755);
}

// The text the writer below saves in its round `i`: large, so that a kill lands in a snapshot.
std::string roundText(int i) {
  std::string s = "round " + std::to_string(i) + "\n";
  while (s.size() < 300000) s += "行 " + std::to_string(std::int64_t{i} * 7919 + static_cast<std::int64_t>(s.size())) + "\n";
  return s;
}

TEST_F(StoreHistoryTest, AKillDuringASnapshotLeavesTheDatabaseSoundAndTheReportWhole) {
  tmp.put("data/2026/1220.txt", roundText(0));
  for (int kill = 0; kill < 4; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Every save keeps a snapshot: the clock moves five minutes each round.
      FakeClock own;
      auto history = std::make_shared<ReportHistory>(dbPath(), own.fn());
      const ReportStore store(tmp.at("data"), history);
      for (int i = 1;; ++i) {
        own.advance(minutes(5));
        if (!store.SaveReport("daily", 2026, 12, 20, roundText(kill * 100000 + i), "", "txt")) ::_exit(2);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * kill));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    auto db = HistoryDatabase::open(dbPath());
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ((*db)->integrityCheck().value(), "ok");
    const std::vector<SnapshotRow> rows = (*db)->listReport(tmp.at("data"), "daily:2026-12-20").value();
    for (const SnapshotRow& row : rows) {
      const std::string content = (*db)->read(row.id).value()->second;
      EXPECT_EQ(static_cast<std::int64_t>(content.size()), row.size);
      EXPECT_EQ(contentHash(content), row.hash);
    }
    // The report holds one whole round's text.
    const std::string onDisk = tmp.read("data/2026/1220.txt");
    const int round = std::stoi(onDisk.substr(6, onDisk.find('\n') - 6));
    EXPECT_EQ(onDisk, roundText(round));
  }
  EXPECT_GT(HistoryDatabase::open(dbPath()).value()->snapshotCount().value(), 4);
  // The next session saves and keeps snapshots as before.
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(save(store, "after"));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "after");
  EXPECT_EQ(history->problem(), "");
}

// The bound methods over the history, through App.
class AppHistoryTest : public StoreHistoryTest {
 protected:
  AppConfig config() const {
    AppConfig c;
    c.DataDir = tmp.at("data");
    c.DefaultExt = "txt";
    c.DefaultTitle = "";
    c.FontFamily = "";
    c.FontSize = 14;
    return c;
  }
  std::shared_ptr<ReportHistory> history = newSession();
  App app{tmp.at("config/config.json"), config(),
          DesktopServices{.installedFonts = [] { return std::vector<std::string>{}; },
                          .openFolder = [](const std::string&) -> Status { return {}; }},
          history};
};

TEST_F(AppHistoryTest, ListsReadsAndRestoresSnapshotsOfTheOpenReport) {
  tmp.put("data/2026/1220.txt", "一\n二\n三\n");
  ASSERT_TRUE(app.SaveReport("daily", 2026, 12, 20, "一\n三\n"));
  clock.advance(minutes(5));
  ASSERT_TRUE(app.SaveReport("daily", 2026, 12, 20, "一\n三\n四\n五\n"));
  const auto list = app.ListSnapshots("daily", 2026, 12, 20);
  ASSERT_TRUE(list.has_value()) << list.error().message;
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].linesAdded, 2);    // "一\n三\n" to the text now
  EXPECT_EQ((*list)[0].linesRemoved, 0);
  EXPECT_EQ((*list)[1].linesAdded, 2);    // "一\n二\n三\n" to the text now
  EXPECT_EQ((*list)[1].linesRemoved, 1);
  EXPECT_EQ((*list)[1].size, 12);
  EXPECT_EQ((*list)[1].relPath, "2026/1220.txt");
  EXPECT_EQ((*list)[0].takenAt - (*list)[1].takenAt, 5 * 60 * 1000);

  EXPECT_EQ(app.ReadSnapshot((*list)[1].id).value().content, "一\n二\n三\n");
  EXPECT_EQ(app.ReadSnapshot(424242).error().message, "この版は見つかりません");
  // Another report's snapshot is not this one's to restore.
  const std::string path = tmp.at("data/2026/1220.txt");
  tmp.put("data/2026/1221.txt", "");
  EXPECT_EQ(app.RestoreSnapshot(tmp.at("data/2026/1221.txt"), fileVersionOf(tmp.at("data/2026/1221.txt")).value(),
                                (*list)[1].id)
                .error()
                .message,
            "この版は見つかりません");
  EXPECT_EQ(app.RestoreSnapshot("/elsewhere/2026/1220.txt", std::nullopt, (*list)[1].id).error().message,
            "保存先フォルダのレポートではありません: /elsewhere/2026/1220.txt");

  const auto restored = app.RestoreSnapshot(path, fileVersionOf(path).value(), (*list)[1].id);
  ASSERT_TRUE(restored.has_value()) << restored.error().message;
  EXPECT_FALSE(restored->conflict);
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "一\n二\n三\n");
  const auto after = app.ListSnapshots("daily", 2026, 12, 20).value();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(app.ReadSnapshot(after[0].id).value().content, "一\n三\n四\n五\n");  // the text it replaced
  EXPECT_EQ(app.GetHistoryStatus(), "");
}

TEST_F(AppHistoryTest, ListsDeletedReportsAndCreatesThemAgainUnderTheirNames) {
  tmp.put("data/2026/1220-定例.md", "消える前");
  tmp.put("data/2026/12-月報.txt", "月");
  ASSERT_TRUE(app.SaveReport("daily", 2026, 12, 20, "消える前の最後"));
  ASSERT_TRUE(app.AppendToMonthly(2026, 12, "追記"));
  EXPECT_TRUE(app.ListDeletedReports().value().empty());

  std::filesystem::remove(tmp.at("data/2026/1220-定例.md"));
  const auto deleted = app.ListDeletedReports();
  ASSERT_TRUE(deleted.has_value()) << deleted.error().message;
  ASSERT_EQ(deleted->size(), 1u);
  EXPECT_EQ((*deleted)[0].type, "daily");
  EXPECT_EQ((*deleted)[0].dateKey, "2026-12-20");
  EXPECT_EQ((*deleted)[0].relPath, "2026/1220-定例.md");

  const auto back = app.RestoreDeletedReport((*deleted)[0].snapshotId);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(back->fileName, "1220-定例.md");
  EXPECT_EQ(tmp.read("data/2026/1220-定例.md"), "消える前");
  EXPECT_TRUE(app.ListDeletedReports().value().empty());
  // Never over a report that exists now.
  EXPECT_EQ(app.RestoreDeletedReport((*deleted)[0].snapshotId).error().message,
            "同名のファイルが既に存在します: 1220-定例.md");
}

TEST(RecreateReport, TakesOnlyReportNamesInsideTheDataFolder) {
  TempFolder tmp;
  const ReportStore store(tmp.at("data"));
  for (const char* bad : {"../x/1220.txt", "2026/../../1220.txt", "2026/notes.txt", "1220.txt", "2026/1340.txt",
                          "2026/sub/1220.txt"}) {
    const auto got = store.RecreateReport(bad, "x");
    ASSERT_FALSE(got.has_value()) << bad;
    EXPECT_EQ(got.error().message, std::string("レポートの名前ではありません: ") + bad);
  }
  EXPECT_FALSE(tmp.exists("data"));
  ASSERT_TRUE(store.RecreateReport("2026/12-月報.md", "m"));
  EXPECT_EQ(tmp.read("data/2026/12-月報.md"), "m");
}

}  // namespace
}  // namespace tomeliq
