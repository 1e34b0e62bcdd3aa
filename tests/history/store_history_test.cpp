// The store with the history attached, on real folders and a real SQLite file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "history/content_hash.h"
#include "history/history_database.h"
#include "history/history_paths.h"
#include "history/report_history.h"
#include "store/report_store.h"
#include "util/file_version.h"
#include "fake_clock.h"
#include "snapshot_writer.h"
#include "temp_folder.h"
#include "test_env.h"
#ifndef _WIN32
#include "unprivileged_run.h"
#endif
#ifdef _WIN32
#include "util/wide_text.h"
#endif

namespace tomeliq {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using testing::FakeClock;
using testing::roundText;
using testing::TempFolder;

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
  // An empty data folder and history again, with only the report of 2026-12-20 holding `text`;
  // gives the report's path.
  std::string freshReport(const std::string& text) const {
    std::filesystem::remove_all(TempFolder::fsPath(tmp.at("data")));
    std::filesystem::remove_all(TempFolder::fsPath(tmp.at("share")));
    tmp.put("data/2026/1220.txt", text);
    return tmp.at("data/2026/1220.txt");
  }
  Result<ReportDocument> save(const ReportStore& store, const std::string& text) const {
    return store.SaveReport("daily", 2026, 12, 20, text, "", "txt");
  }
  // Saves `text` in a session of its own and tells how it went, as a text that a step run as
  // another user can hand back.
  std::string saveInANewSession(const std::string& text) const {
    auto history = newSession();
    const ReportStore store(tmp.at("data"), history);
    const bool saved = save(store, text).has_value();
    return std::string(saved ? "saved" : "refused") + (history->problem().empty() ? "" : ", with a history problem");
  }
#ifndef _WIN32
  // Hands the folders and files made so far to the user that runUnprivileged runs as, so that
  // the permission bits a test sets bind it even when the tests run as root.
  void giveAllToUnprivileged() const {
    testing::giveToUnprivileged(tmp.path());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.path())) {
      testing::giveToUnprivileged(entry.path().string());
    }
  }
#endif

  TempFolder tmp;
  FakeClock clock;
};

using Texts = std::vector<std::string>;

TEST_F(StoreHistoryTest, KeepsTheNewestTextOfEachFiveMinutesAndThePreviousAtEachSessionsFirstWrite) {
  tmp.put("data/2026/1220.txt", "v0");
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(save(store, "v1"));  // the session's first write keeps v0
  clock.advance(minutes(1));
  ASSERT_TRUE(save(store, "v2"));
  clock.advance(minutes(3) + seconds(59));
  ASSERT_TRUE(save(store, "v3"));  // each save of the window replaces its snapshot
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"v3", "v0"}));
  clock.advance(seconds(1));  // five minutes since the window began
  ASSERT_TRUE(save(store, "v4"));
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"v4", "v3", "v0"}));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v4");

  // A new session's first write keeps the text at once; here it is the latest snapshot already.
  clock.advance(seconds(10));
  auto next = newSession();
  const ReportStore again(tmp.at("data"), next);
  ASSERT_TRUE(save(again, "v5"));
  EXPECT_EQ(snapshotTexts(*next, "daily:2026-12-20"), (Texts{"v5", "v4", "v3", "v0"}));
  EXPECT_EQ(history->problem(), "");
}

TEST_F(StoreHistoryTest, AppendsOutsideChangesAndRestoresKeepThePreviousTextBesideTheNewest) {
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(store.AppendToMonthly(2026, 12, "一", "md"));  // the new, empty report: nothing to keep
  ASSERT_TRUE(store.AppendToMonthly(2026, 12, "二", "md"));
  EXPECT_EQ(snapshotTexts(*history, "monthly:2026-12"), Texts{"一\n二"});

  tmp.put("data/2026/1220.txt", "mine");
  ASSERT_TRUE(save(store, "mine 2"));
  clock.advance(seconds(5));
  tmp.put("data/2026/1220.txt", "theirs");  // another program writes the file
  ASSERT_TRUE(save(store, "mine 3"));       // within five minutes, yet theirs is kept
  const Texts before{"mine 3", "theirs", "mine 2", "mine"};
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), before);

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
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), before);
  const auto restored =
      store.SaveReportChecked(path, fileVersionOf(path).value(), "mine", ReplaceReason::keepAll);
  ASSERT_TRUE(restored.has_value()) << restored.error().message;
  EXPECT_FALSE(restored->conflict);
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "mine");
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"),
            (Texts{"mine", "theirs again, a longer text", "mine 3", "theirs", "mine 2", "mine"}));

  // The losing side of a conflict, kept beside the report, is a snapshot too.
  clock.advance(seconds(1));
  ASSERT_TRUE(store.SaveConflictCopy(path, "the page's text that lost", clock.now->load()));
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20")[0], "the page's text that lost");

  // A checked append keeps the monthly report's text before it, at the same pace.
  clock.advance(minutes(5));
  const std::string monthly = tmp.at("data/2026/12-月報.md");
  ASSERT_TRUE(store.AppendToMonthlyChecked(2026, 12, monthly, fileVersionOf(monthly).value(), "三", "md"));
  EXPECT_EQ(snapshotTexts(*history, "monthly:2026-12"), (Texts{"一\n二\n三", "一\n二"}));
}

// The page's save, based on the version it opened (hash included): the text it replaces is kept
// as the page showed it (a Shift_JIS file's decoded), and a change made elsewhere under the
// same stamp and length is refused, keeping nothing and leaving no file beside the report.
TEST_F(StoreHistoryTest, ThePagesSaveKeepsTheTextItReplacesAndOnlyThat) {
  namespace fs = std::filesystem;
  const std::string sjis = "\x93\xfa\x95\xf1\x82\xcc\x96\x7b\x95\xb6";  // 日報の本文
  struct Row {
    const char* what;
    std::string bytes;      // the file as the page opened it
    std::string elsewhere;  // written under the same stamp before the save; empty: none
    bool conflict;
    Texts kept;
  };
  const Row rows[] = {
      {"UTF-8", "朝の本文", "", false, Texts{"ページの本文", "朝の本文"}},
      {"Shift_JIS", sjis, "", false, Texts{"ページの本文", "日報の本文"}},
      {"UTF-8 changed elsewhere", "朝の本文", "夕の本文", true, Texts{}},
      {"Shift_JIS changed elsewhere", sjis, "\x93\xfa\x95\xf1\x82\xcc\x96\x7b\x95\x5c" /* 日報の本表 */, true, Texts{}},
  };
  const auto stamp = std::chrono::floor<seconds>(fs::file_time_type::clock::now()) - seconds(10);
  for (const Row& row : rows) {
    const std::string path = freshReport(row.bytes);
    fs::last_write_time(TempFolder::fsPath(path), stamp);
    auto history = newSession();
    const ReportStore store(tmp.at("data"), history);
    const auto opened = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
    ASSERT_TRUE(opened && opened->version && opened->version->hash) << row.what;
    if (!row.elsewhere.empty()) {
      tmp.put("data/2026/1220.txt", row.elsewhere);
      fs::last_write_time(TempFolder::fsPath(path), stamp);
      ASSERT_TRUE(fileVersionOf(path).value()->sameStamp(*opened->version)) << row.what;
    }
    const auto saved = store.SaveReportChecked(path, opened->version, "ページの本文", ReplaceReason::keepAll);
    ASSERT_TRUE(saved.has_value()) << row.what << ": " << saved.error().message;
    EXPECT_EQ(saved->conflict, row.conflict) << row.what;
    EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), row.kept) << row.what;
    EXPECT_EQ(tmp.names("data/2026"), std::vector<std::string>{"1220.txt"}) << row.what;
    if (row.conflict) {
      EXPECT_EQ(tmp.read("data/2026/1220.txt"), row.elsewhere) << row.what;
    }
    EXPECT_EQ(history->problem(), "") << row.what;
  }
}

// Large texts, which the store reads back in pieces: a save over this session's own text of the
// same length keeps nothing more, one over another program's text of the same length that
// differs only at its end keeps that text, and a save that keeps everything keeps the whole text.
TEST_F(StoreHistoryTest, LargeTextsOfOneLengthAreToldApartToTheirLastByte) {
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "日報の本文。";  // characters cut between pieces
  const std::string original = "o" + body, mine = body + "a", theirs = body + "z", next = body + "b";
  const auto labelOf = [&](const std::string& text) -> std::string {
    if (text == original) return "original";
    if (text == mine) return "mine";
    if (text == theirs) return "theirs";
    if (text == next) return "next";
    return "another text of " + std::to_string(text.size()) + " bytes";
  };
  struct Row {
    const char* what;
    bool checked;    // saved with the version the page was given, else by date
    bool elsewhere;  // another program writes `theirs` between the two saves
    ReplaceReason reason;
    Texts kept;      // newest first
  };
  const Row rows[] = {
      {"over its own text", false, false, ReplaceReason::edit, Texts{"next", "original"}},
      {"checked, over its own text", true, false, ReplaceReason::edit, Texts{"next", "original"}},
      {"over another program's text", false, true, ReplaceReason::edit, Texts{"next", "theirs", "mine", "original"}},
      {"checked, keeping everything", true, false, ReplaceReason::keepAll, Texts{"next", "mine", "original"}},
  };
  for (const Row& row : rows) {
    const std::string path = freshReport(original);
    auto history = newSession();
    const ReportStore store(tmp.at("data"), history);
    if (row.checked) {
      const auto opened = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
      ASSERT_TRUE(opened) << row.what;
      const auto first = store.SaveReportChecked(path, opened->version, mine, ReplaceReason::edit);
      ASSERT_TRUE(first && !first->conflict) << row.what;
      const auto second = store.SaveReportChecked(path, first->record->version, next, row.reason);
      ASSERT_TRUE(second && !second->conflict) << row.what;
    } else {
      ASSERT_TRUE(save(store, mine)) << row.what;
      if (row.elsewhere) tmp.put("data/2026/1220.txt", theirs);
      ASSERT_TRUE(save(store, next)) << row.what;
    }
    EXPECT_EQ(tmp.read("data/2026/1220.txt"), next) << row.what;
    Texts kept;
    for (const std::string& text : snapshotTexts(*history, "daily:2026-12-20")) kept.push_back(labelOf(text));
    EXPECT_EQ(kept, row.kept) << row.what;
    EXPECT_EQ(history->problem(), "") << row.what;
  }
}

// A report large enough that the text it held goes to the history straight from its file, in
// pieces, at a session's first save: kept whole, beside the new text, by each kind of save.
TEST_F(StoreHistoryTest, ALargeReportsTextBeforeASessionsFirstSaveIsKeptWhole) {
  std::string original;
  while (original.size() < (5u << 20) + 3) original += "昨日の大きな日報の行。\n";
  const std::string next = "今日の" + original;
  for (const bool checked : {false, true}) {
    const std::string path = freshReport(original);
    auto history = newSession();
    const ReportStore store(tmp.at("data"), history);
    if (checked) {
      const auto opened = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
      ASSERT_TRUE(opened);
      const auto saved = store.SaveReportChecked(path, opened->version, next, ReplaceReason::edit);
      ASSERT_TRUE(saved && !saved->conflict) << checked;
    } else {
      ASSERT_TRUE(save(store, next));
    }
    const Texts kept = snapshotTexts(*history, "daily:2026-12-20");
    ASSERT_EQ(kept.size(), 2u) << checked;
    EXPECT_TRUE(kept[0] == next) << checked;
    EXPECT_TRUE(kept[1] == original) << checked;
    EXPECT_EQ(history->problem(), "") << checked;
  }
}

TEST_F(StoreHistoryTest, OpeningThinsOldSnapshotsToOneADayAndRemovesThemAfterNinetyDays) {
  const std::int64_t now = epochMs(clock.now->load());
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
#ifdef _WIN32
  EXPECT_EQ(history->problem(), "mkdir " + tmp.at("share") + ": " + windowsErrorText(ERROR_ALREADY_EXISTS));
#else
  EXPECT_EQ(history->problem(), "stat " + tmp.at("share") + "/Brivane: Not a directory");
#endif
  ASSERT_TRUE(save(store, "v2"));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v2");
  EXPECT_FALSE(history->listReport(tmp.at("data"), "daily:2026-12-20").has_value());

  // And one whose folder takes no writes (as root the permission bits do not stop us, so the
  // file's place is a folder).
  std::filesystem::create_directories(TempFolder::fsPath(tmp.at("other/Brivane/history.sqlite3")));
  auto blocked = std::make_shared<ReportHistory>(tmp.at("other/Brivane/history.sqlite3"), clock.fn());
  const ReportStore store2(tmp.at("data"), blocked);
  ASSERT_TRUE(save(store2, "v3"));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v3");
  EXPECT_NE(blocked->problem(), "");
}

#ifndef _WIN32
// A folder's permission bits do not stop writes on Windows: a read-only file (below) does.
TEST_F(StoreHistoryTest, AnUnwritableHistoryFolderStillSavesTheReport) {
  tmp.mkdir("share/Brivane");
  tmp.put("data/2026/1220.txt", "v0");
  giveAllToUnprivileged();
  ::chmod(tmp.at("share/Brivane").c_str(), 0555);
  EXPECT_EQ(testing::runUnprivileged([&] { return saveInANewSession("v1"); }), "saved, with a history problem");
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v1");
  ::chmod(tmp.at("share/Brivane").c_str(), 0755);
}
#endif

TEST_F(StoreHistoryTest, AReadOnlyHistoryFileStillSavesTheReport) {
  tmp.put("data/2026/1220.txt", "v0");
  {
    auto first = newSession();
    const ReportStore store(tmp.at("data"), first);
    ASSERT_TRUE(save(store, "v1"));
    ASSERT_EQ(first->problem(), "");
  }
  clock.advance(minutes(1));
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesW(toWide(dbPath()).c_str(), FILE_ATTRIBUTE_READONLY));
  // Wine run as root maps the attribute to permission bits, which root writes through.
  const HANDLE probe = CreateFileW(toWide(dbPath()).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    SetFileAttributesW(toWide(dbPath()).c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "this system writes through the read-only attribute";
  }
  EXPECT_EQ(saveInANewSession("v2"), "saved, with a history problem");
  SetFileAttributesW(toWide(dbPath()).c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  // The saving user's own file, without write permission.
  giveAllToUnprivileged();
  ::chmod(dbPath().c_str(), 0444);
  EXPECT_EQ(testing::runUnprivileged([&] { return saveInANewSession("v2"); }), "saved, with a history problem");
  ::chmod(dbPath().c_str(), 0644);
#endif
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v2");
}

TEST_F(StoreHistoryTest, TheHistoryFileSitsInAUsersFolderWithAJapaneseName) {
  const std::string base = tmp.at("利用者/山田 花子");
  ScopedEnv env;
#ifdef _WIN32
  env.set("LOCALAPPDATA", base);
#else
  env.set("XDG_DATA_HOME", base);
#endif
  const std::string path = historyDatabasePath().value();
  ASSERT_EQ(path, tmp.at("利用者/山田 花子/Brivane/history.sqlite3"));
  tmp.put("data/2026/1220.txt", "v0");
  auto history = std::make_shared<ReportHistory>(path, clock.fn());
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(save(store, "v1"));
  EXPECT_EQ(history->problem(), "");
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"v1", "v0"}));
  // The file is where the name says, not under a name mangled by a code page.
  EXPECT_TRUE(tmp.exists("利用者/山田 花子/Brivane/history.sqlite3"));
  EXPECT_EQ(tmp.names("利用者"), std::vector<std::string>{"山田 花子"});
  history.reset();
  EXPECT_EQ(HistoryDatabase::open(path).value()->snapshotCount().value(), 2);
}

TEST_F(StoreHistoryTest, SnapshotsStillWaitingWhenTheSessionEndsAreWrittenInTheirOrder) {
  tmp.put("data/2026/1220.txt", roundText(0));
  {
    auto history = newSession();
    const ReportStore store(tmp.at("data"), history);
    for (int i = 1; i <= 12; ++i) {
      clock.advance(minutes(5));
      ASSERT_TRUE(save(store, roundText(i)));
    }
  }  // the store and the session end with snapshots handed to the writer
  auto db = HistoryDatabase::open(dbPath()).value();
  const std::vector<SnapshotRow> rows = db->listReport(tmp.at("data"), "daily:2026-12-20").value();
  ASSERT_EQ(rows.size(), 13u);  // the text before the first round and each round's
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(db->read(rows[k].id).value()->second, roundText(12 - static_cast<int>(k))) << k;
    if (k > 0) {
      EXPECT_LT(rows[k].id, rows[k - 1].id) << "written out of order";
    }
  }
}

TEST_F(StoreHistoryTest, AHistoryLockedAtFirstUseIsTriedAgainAndKeepsWhatWasSavedMeanwhile) {
  // Another program holds the file locked, longer than a write waits for it.
  tmp.mkdir("share/Brivane");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; CREATE TABLE held(x);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  tmp.put("data/2026/1220.txt", "v0");
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(save(store, "v1"));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v1");
  EXPECT_EQ(history->problem(), "open " + dbPath() + ": database is locked");
  clock.advance(minutes(5));
  ASSERT_TRUE(save(store, "v2"));
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "v2");

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // The writer tries again after its pause; the problem is told only while it lasts.
  std::string problem = "not asked";
  for (int i = 0; i < 200 && !problem.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    problem = history->problem();
  }
  EXPECT_EQ(problem, "");
  clock.advance(minutes(5));
  ASSERT_TRUE(save(store, "v3"));
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"v3", "v2", "v1", "v0"}));
  EXPECT_EQ(history->problem(), "");
}

TEST_F(StoreHistoryTest, ADamagedHistoryFileIsSetAsideUnderADatedNameAndANewOneStarted) {
  const std::string damaged = "not a database at all, but what a failing disk left of one";
  tmp.put("share/Brivane/history.sqlite3", damaged);
  tmp.put("data/2026/1220.txt", "v0");
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  ASSERT_TRUE(save(store, "v1"));
  EXPECT_EQ(snapshotTexts(*history, "daily:2026-12-20"), (Texts{"v1", "v0"}));
  EXPECT_EQ(history->problem(), "");

  std::vector<std::string> aside;
  for (const std::string& name : tmp.names("share/Brivane")) {
    if (name.starts_with("history.sqlite3.corrupt-")) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].size(), std::string("history.sqlite3.corrupt-YYYYMMDD-HHMMSS").size());
  EXPECT_EQ(tmp.read("share/Brivane/" + aside[0]), damaged);
  EXPECT_EQ(history->takeNotice(),
            "履歴ファイルが壊れていたため " + tmp.at("share/Brivane/" + aside[0]) + " に移し、新しい履歴を始めました");
  EXPECT_EQ(history->takeNotice(), "");  // told once

  // The next session finds the new file sound and says nothing.
  history.reset();
  auto next = newSession();
  EXPECT_EQ(snapshotTexts(*next, "daily:2026-12-20"), (Texts{"v1", "v0"}));
  EXPECT_EQ(next->takeNotice(), "");
}

#ifndef _WIN32
TEST_F(StoreHistoryTest, TwoProgramsSavingIntoOneHistoryFileAtOnceBothKeepEverySnapshot) {
  constexpr int kRounds = 60;
  const auto text = [](int program, int round) {
    return "program " + std::to_string(program) + " round " + std::to_string(round) + "\n" +
           std::string(20000 + round, static_cast<char>('a' + program));
  };
  const std::string go = tmp.at("go");
  std::vector<pid_t> children;
  for (int program = 0; program < 2; ++program) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int code = 0;
      {
        const FakeClock now;
        auto history = std::make_shared<ReportHistory>(dbPath(), now.fn());
        const ReportStore store(tmp.at("data"), history);
        for (int wait = 0; wait < 500 && !std::filesystem::exists(TempFolder::fsPath(go)); ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int round = 1; round <= kRounds && code == 0; ++round) {
          now.advance(minutes(5));  // every round a window of its own
          if (!store.SaveReport("daily", 2026, 12, 20 + program, text(program, round), "", "txt")) code = 2;
        }
      }  // the session ends with every snapshot written, though the other held the file a moment
      std::_Exit(code);
    }
    children.push_back(child);
  }
  tmp.put("go", "");
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  auto db = HistoryDatabase::open(dbPath()).value();
  EXPECT_EQ(db->integrityCheck().value(), "ok");
  for (int program = 0; program < 2; ++program) {
    const auto rows = db->listReport(tmp.at("data"), "daily:2026-12-2" + std::to_string(program)).value();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRounds)) << program;
    for (int k = 0; k < kRounds; ++k) {
      EXPECT_EQ(db->read(rows[static_cast<std::size_t>(k)].id).value()->second, text(program, kRounds - k))
          << program << " " << k;
    }
  }
}
#endif

// saveRoundsUntilKilled in a process of its own, killed without warning: SIGKILL, or on
// Windows TerminateProcess, which gives the process no more say than SIGKILL does.
class WriterProcess {
 public:
  WriterProcess(const std::string& dataDir, const std::string& dbPath, int firstRound) {
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program(self, n);
    program.erase(program.find_last_of(L'\\') + 1);
    program += L"history_snapshot_writer.exe";
    std::wstring command = L"\"" + program + L"\" \"" + toWide(dataDir) + L"\" \"" + toWide(dbPath) + L"\" " +
                           std::to_wstring(firstRound);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_)) {
      throw std::runtime_error("cannot start the writer: error " + std::to_string(GetLastError()));
    }
    CloseHandle(process_.hThread);
#else
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) testing::saveRoundsUntilKilled(dataDir, dbPath, firstRound);
#endif
  }
  ~WriterProcess() {
#ifdef _WIN32
    CloseHandle(process_.hProcess);
#endif
  }
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  // Kills the writer and waits for it; false when it had stopped by itself.
  bool kill() {
#ifdef _WIN32
    DWORD code = 0;
    if (GetExitCodeProcess(process_.hProcess, &code) && code != STILL_ACTIVE) return false;
    TerminateProcess(process_.hProcess, 137);
    WaitForSingleObject(process_.hProcess, INFINITE);
    return GetExitCodeProcess(process_.hProcess, &code) && code == 137;
#else
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
    return WIFSIGNALED(status);
#endif
  }

 private:
#ifdef _WIN32
  PROCESS_INFORMATION process_{};
#else
  pid_t child_ = -1;
#endif
};

TEST_F(StoreHistoryTest, AKillDuringASnapshotLeavesTheDatabaseSoundAndTheReportWhole) {
  tmp.put("data/2026/1220.txt", roundText(0));
  std::int64_t kept = 0;
  for (int kill = 0; kill < 4; ++kill) {
    const std::string started = testing::writerStartedMark(dbPath());
    std::filesystem::remove(TempFolder::fsPath(started));
    WriterProcess writer(tmp.at("data"), dbPath(), kill * 100000 + 1);
    // Once the writer has kept a snapshot of its own, let it go on a while so that the kill
    // lands at a different point of a save each round.
    for (int wait = 0; wait < 6000 && !std::filesystem::exists(TempFolder::fsPath(started)); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 45 * kill));
    ASSERT_TRUE(writer.kill()) << "the writer stopped by itself";
    ASSERT_TRUE(std::filesystem::exists(TempFolder::fsPath(started))) << "the writer kept no snapshot";

    auto db = HistoryDatabase::open(dbPath());
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ((*db)->integrityCheck().value(), "ok");
    const std::vector<SnapshotRow> rows = (*db)->listReport(tmp.at("data"), "daily:2026-12-20").value();
    for (const SnapshotRow& row : rows) {
      const std::string content = (*db)->read(row.id).value()->second;
      EXPECT_EQ(static_cast<std::int64_t>(content.size()), row.size);
      EXPECT_EQ(contentHash(content), row.hash);
    }
    EXPECT_GT(static_cast<std::int64_t>(rows.size()), kept);
    kept = static_cast<std::int64_t>(rows.size());
    // The report holds one whole round's text.
    const std::string onDisk = tmp.read("data/2026/1220.txt");
    const int round = std::stoi(onDisk.substr(6, onDisk.find('\n') - 6));
    EXPECT_EQ(onDisk, roundText(round));
  }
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
  // The newest snapshot holds the text now and is no earlier version.
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].linesAdded, 2);    // "一\n三\n" to the text now
  EXPECT_EQ((*list)[0].linesRemoved, 0);
  EXPECT_EQ((*list)[1].linesAdded, 2);    // "一\n二\n三\n" to the text now
  EXPECT_EQ((*list)[1].linesRemoved, 1);
  EXPECT_EQ((*list)[1].size, 12);
  EXPECT_EQ((*list)[1].relPath, "2026/1220.txt");
  EXPECT_EQ((*list)[0].takenAt - (*list)[1].takenAt, 0);  // kept together at the first save

  const std::int64_t original = (*list)[1].id;
  EXPECT_EQ(app.ReadSnapshot(original).value().content, "一\n二\n三\n");
  EXPECT_EQ(app.ReadSnapshot(424242).error().message, "この版は見つかりません");
  // Another report's snapshot is not this one's to restore.
  const std::string path = tmp.at("data/2026/1220.txt");
  tmp.put("data/2026/1221.txt", "");
  EXPECT_EQ(app.RestoreSnapshot(tmp.at("data/2026/1221.txt"), fileVersionOf(tmp.at("data/2026/1221.txt")).value(),
                                original)
                .error()
                .message,
            "この版は見つかりません");
  EXPECT_EQ(app.RestoreSnapshot("/elsewhere/2026/1220.txt", std::nullopt, original).error().message,
            "保存先フォルダのレポートではありません: /elsewhere/2026/1220.txt");

  const auto restored = app.RestoreSnapshot(path, fileVersionOf(path).value(), original);
  ASSERT_TRUE(restored.has_value()) << restored.error().message;
  EXPECT_FALSE(restored->conflict);
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "一\n二\n三\n");
  // The restored text is the newest, and the one it replaced stays in its own snapshot; a
  // save soon after replaces the restored one's, never the replaced one's.
  ASSERT_TRUE(app.SaveReport("daily", 2026, 12, 20, "一\n二\n三\n六\n"));
  const auto after = app.ListSnapshots("daily", 2026, 12, 20).value();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(app.ReadSnapshot(after[0].id).value().content, "一\n三\n四\n五\n");
  EXPECT_EQ(after[2].id, original);
  const auto rows = history->listReport(tmp.at("data"), "daily:2026-12-20").value();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(history->read(rows[0].id).value()->second, "一\n二\n三\n六\n");
  EXPECT_EQ(app.GetHistoryStatus(), "");
}

TEST_F(AppHistoryTest, RestoringADeletedReportBringsBackTheLastTypedText) {
  tmp.put("data/2026/1220-定例.md", "消える前");
  tmp.put("data/2026/12-月報.txt", "月");
  ASSERT_TRUE(app.SaveReport("daily", 2026, 12, 20, "消える前の下書き"));
  clock.advance(minutes(1));  // within the pace's five minutes
  ASSERT_TRUE(app.SaveReport("daily", 2026, 12, 20, "消える前の最後"));
  ASSERT_TRUE(app.AppendToMonthly(2026, 12, "追記"));
  EXPECT_TRUE(app.ListDeletedReports().value().empty());

  ASSERT_TRUE(std::filesystem::remove(TempFolder::fsPath(tmp.at("data/2026/1220-定例.md"))));
  const auto deleted = app.ListDeletedReports();
  ASSERT_TRUE(deleted.has_value()) << deleted.error().message;
  ASSERT_EQ(deleted->size(), 1u);
  EXPECT_EQ((*deleted)[0].type, "daily");
  EXPECT_EQ((*deleted)[0].dateKey, "2026-12-20");
  EXPECT_EQ((*deleted)[0].relPath, "2026/1220-定例.md");

  const auto back = app.RestoreDeletedReport((*deleted)[0].snapshotId);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(back->fileName(), "1220-定例.md");
  EXPECT_EQ(tmp.read("data/2026/1220-定例.md"), "消える前の最後");
  EXPECT_TRUE(app.ListDeletedReports().value().empty());
  // Never over a report that exists now.
  EXPECT_EQ(app.RestoreDeletedReport((*deleted)[0].snapshotId).error().message,
            "同名のファイルが既に存在します: 1220-定例.md");
}

TEST_F(AppHistoryTest, DeletingAReportKeepsItsTextAmongTheDeletedReportsFirst) {
  tmp.put("data/2026/1220-定例.md", "一行目\n");
  const std::string path = tmp.at("data/2026/1220-定例.md");
  ASSERT_TRUE(app.SaveReport("daily", 2026, 12, 20, "一行目\n二行目\n"));
  tmp.put("data/2026/1221.txt", "");  // an empty report is kept as it is too

  ASSERT_TRUE(app.DeleteReport(path).has_value());
  EXPECT_FALSE(tmp.exists("data/2026/1220-定例.md"));
  ASSERT_TRUE(app.DeleteReport(tmp.at("data/2026/1221.txt")).has_value());
  EXPECT_FALSE(tmp.exists("data/2026/1221.txt"));
  const auto deleted = app.ListDeletedReports().value();
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[0].relPath, "2026/1221.txt");
  EXPECT_EQ(deleted[1].relPath, "2026/1220-定例.md");
  ASSERT_TRUE(app.RestoreDeletedReport(deleted[1].snapshotId));
  EXPECT_EQ(tmp.read("data/2026/1220-定例.md"), "一行目\n二行目\n");
  ASSERT_TRUE(app.RestoreDeletedReport(deleted[0].snapshotId));
  EXPECT_EQ(tmp.read("data/2026/1221.txt"), "");

  struct Refusal {
    const char* what;
    std::string path;
    std::string message;
  };
  const std::vector<Refusal> refusals{
      {"no such file", tmp.at("data/2026/1222.txt"), "ファイルが見つかりません: 1222.txt"},
      {"not a report", tmp.at("data/2026/notes.txt"),
       "保存先フォルダのレポートではありません: " + tmp.at("data/2026/notes.txt")},
  };
  tmp.put("data/2026/notes.txt", "notes");
  for (const Refusal& r : refusals) {
    const Status got = app.DeleteReport(r.path);
    ASSERT_FALSE(got.has_value()) << r.what;
    EXPECT_EQ(got.error().message, r.message) << r.what;
  }
  EXPECT_EQ(tmp.read("data/2026/notes.txt"), "notes");
}

TEST_F(StoreHistoryTest, AReportIsNeverDeletedWhereItsTextCannotBeKept) {
  tmp.put("data/2026/1220.txt", "残す");
  const std::string path = tmp.at("data/2026/1220.txt");
  // No history at all.
  const ReportStore bare(tmp.at("data"));
  EXPECT_EQ(bare.DeleteReport(path).error().message, "履歴を利用できないため削除できません");
  // A history that cannot be written: its file's place is a folder.
  std::filesystem::create_directories(TempFolder::fsPath(dbPath()));
  auto history = newSession();
  const ReportStore store(tmp.at("data"), history);
  const Status got = store.DeleteReport(path);
  ASSERT_FALSE(got.has_value());
  EXPECT_TRUE(got.error().message.starts_with("履歴に保存できないため削除しませんでした: ")) << got.error().message;
  EXPECT_EQ(tmp.read("data/2026/1220.txt"), "残す");
}

TEST_F(AppHistoryTest, ReadingADaysCarryOverCreatesNothingUntilTheFirstSave) {
  tmp.put("data/2026/1218-定例.txt", "前の日の本文\n");
  const auto before = app.ListMonthOutline().value();
  const auto would = app.ReadCarryOver("2026-12-20");
  ASSERT_TRUE(would.has_value()) << would.error().message;
  EXPECT_EQ(tmp.names("data/2026"), std::vector<std::string>{"1218-定例.txt"});
  EXPECT_EQ(app.ListMonthOutline().value(), before);
  EXPECT_EQ(would->fullPath(), tmp.at("data/2026/1220-定例.txt"));
  EXPECT_EQ(would->content, "前の日の本文\n");
  EXPECT_EQ(would->copiedFrom, "2026-12-18");
  EXPECT_FALSE(would->version.has_value());
  EXPECT_FALSE(would->isCreated);
  // Nor for a date before every report, in a year that has no folder.
  const auto first = app.ReadCarryOver("2025-01-01").value();
  EXPECT_EQ(first.content, "");
  EXPECT_FALSE(tmp.exists("data/2025"));
  EXPECT_EQ(app.ReadCarryOver("2026-02-30").error().message, "日付の形式が正しくありません (2026-02-30): その月にない日です");

  // The first save, with no version, creates it at that name.
  const auto created =
      app.SaveReportChecked(std::string(would->fullPath()), std::nullopt, would->content + "追記\n");
  ASSERT_TRUE(created.has_value()) << created.error().message;
  EXPECT_FALSE(created->conflict);
  EXPECT_EQ(tmp.read("data/2026/1220-定例.txt"), "前の日の本文\n追記\n");
  // Its first text is in the history already, should the file go at once.
  ASSERT_TRUE(std::filesystem::remove(TempFolder::fsPath(tmp.at("data/2026/1220-定例.txt"))));
  const auto deleted = app.ListDeletedReports().value();
  ASSERT_EQ(deleted.size(), 1u);
  ASSERT_TRUE(app.RestoreDeletedReport(deleted[0].snapshotId));
  EXPECT_EQ(tmp.read("data/2026/1220-定例.txt"), "前の日の本文\n追記\n");
  // A day that has its report gives it, as opening it would.
  const auto existing = app.ReadCarryOver("2026-12-20").value();
  EXPECT_EQ(existing.content, "前の日の本文\n追記\n");
  EXPECT_TRUE(existing.version.has_value());
}

TEST_F(AppHistoryTest, ListsAndReadsTheConflictCopiesOfOneReport) {
  tmp.put("data/2026/1220-定例.txt", "今の本文");
  tmp.put("data/2026/12-月報.md", "月");
  const std::string path = tmp.at("data/2026/1220-定例.txt");
  const std::string first = app.SaveConflictCopy(path, "負けた側 一").value();
  // Past the file system's clock tick, which orders copies of one second.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const std::string second = app.SaveConflictCopy(path, "負けた側 二").value();
  ASSERT_TRUE(app.SaveConflictCopy(tmp.at("data/2026/12-月報.md"), "月の負けた側"));
  tmp.put("data/2026/1221.conflict-20261221-090000.txt", "another day's");

  const auto copies = app.ListConflictCopies("daily", 2026, 12, 20);
  ASSERT_TRUE(copies.has_value()) << copies.error().message;
  ASSERT_EQ(copies->size(), 2u);
  EXPECT_EQ((*copies)[0].fullPath, second);  // the later first
  EXPECT_EQ((*copies)[1].fullPath, first);
  EXPECT_TRUE((*copies)[0].fileName.starts_with("1220.conflict-")) << (*copies)[0].fileName;
  EXPECT_TRUE((*copies)[0].fileName.ends_with("-定例.txt")) << (*copies)[0].fileName;
  EXPECT_EQ((*copies)[1].size, std::string("負けた側 一").size());
  EXPECT_GT((*copies)[1].modifiedAt, 0);
  EXPECT_EQ(app.ReadConflictCopy(first).value(), "負けた側 一");
  const auto monthly = app.ListConflictCopies("monthly", 2026, 12, 0).value();
  ASSERT_EQ(monthly.size(), 1u);
  EXPECT_EQ(app.ReadConflictCopy(monthly[0].fullPath).value(), "月の負けた側");
  EXPECT_TRUE(app.ListConflictCopies("daily", 2025, 12, 20).value().empty());  // no year folder

  tmp.put("elsewhere/2026/1220.conflict-20261220-090000.txt", "not ours");
  for (const std::string& bad : {path, tmp.at("elsewhere/2026/1220.conflict-20261220-090000.txt")}) {
    const auto refused = app.ReadConflictCopy(bad);
    ASSERT_FALSE(refused.has_value()) << bad;
    EXPECT_EQ(refused.error().message, "競合コピーではありません: " + bad);
  }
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
