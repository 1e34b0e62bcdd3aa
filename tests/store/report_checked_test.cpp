// The writes based on a version, against real files changed behind the store's back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "store_fixture.h"
#include "util/conflict_copy.h"
#include "util/file_io.h"
#include "util/file_version.h"
#include "util/leftover_names.h"
#include "util/paths.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;
namespace fs = std::filesystem;

// Another program's moves and removals, by the UTF-8 paths the backend carries.
fs::path native(const std::string& utf8) { return testing::TempFolder::fsPath(utf8); }

// Floored to a second and set ten seconds back, so a write made during a test carries a later
// stamp by itself. A file has this stamp again only where a test sets it.
const fs::file_time_type kStamp =
    std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) - std::chrono::seconds(10);

// Holds the shared starting point of these tests: opened() leaves one daily report on disk and
// returns the document whose version the checked calls are then based on. Tests change the disk
// between that open and the call, so the returned version is current or stale as the test needs.
class CheckedTest : public StoreTest {
 protected:
  // The report of 2026-12-20 as the page last received it.
  ReportDocument opened(const std::string& text = "朝の本文") {
    // The text and then the stamp are set before the open, so the version handed back already
    // carries kStamp. Setting the stamp afterwards would make that version stale before the test
    // begins.
    put("2026/1220-定例.txt", text);
    // A whole second, which every platform's way of setting a time keeps exactly.
    fs::last_write_time(native(full("2026/1220-定例.txt")), kStamp);
    // A report of the date is there already, so this opens it under its own title 定例, and the
    // default title 日報 goes unused.
    auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
    // A fatal ASSERT_TRUE returns without a value and would not compile in a function that returns
    // a document, so the check is the non-fatal one.
    EXPECT_TRUE(doc && doc->version);
    return *doc;
  }
};

// Whatever another program did to the file since the page read it, the save writes nothing
// and answers what is on disk now.
TEST_F(CheckedTest, ASaveBasedOnAnOlderVersionWritesNothing) {
  // One change made by another program and the state the refused save must leave. The callback
  // runs after the page's read and before its save.
  struct Row {
    const char* what;
    std::function<void()> outside;
    Names after;                      // the year folder once the save was refused
    std::optional<std::string> disk;  // the conflict's text; nothing: no report of the date
    std::string diskName;
  };
  const Row rows[] = {
      {"changed in place", [this] { put("2026/1220-定例.txt", "他で編集した"); },
       Names{"1220-定例.txt"}, "他で編集した", "1220-定例.txt"},
      {"replaced by a rename over it",
       [this] {
         // The text is first written under another name and then renamed onto the report, so a
         // different file takes over the report's path. The temporary name is gone afterwards,
         // which is why the folder lists a single file.
         put("2026/.sync-tmp", "同期で置換");
         fs::rename(native(full("2026/.sync-tmp")), native(full("2026/1220-定例.txt")));
       },
       Names{"1220-定例.txt"}, "同期で置換", "1220-定例.txt"},
      {"renamed", [this] { fs::rename(native(full("2026/1220-定例.txt")), native(full("2026/1220-外部変更.txt"))); },
       Names{"1220-外部変更.txt"}, "朝の本文", "1220-外部変更.txt"},
      // What a coarse clock and a file system that hands out a freed file id again give: a
      // text of the same length under the same stamp. Only the bytes' hash tells it apart.
      {"the same length under the same stamp",
       [this] {
         const fs::path file = native(full("2026/1220-定例.txt"));
         // The outer value() unwraps the result and the inner one the optional version. It is
         // taken before the overwrite, as the old stamp could not be read from the file later.
         const auto before = fileVersionOf(full("2026/1220-定例.txt")).value().value();
         // 夕の本文 and 朝の本文 are both four characters of three bytes in UTF-8, so the size stays at 12
         // bytes.
         put("2026/1220-定例.txt", "夕の本文");
         fs::last_write_time(file, kStamp);
         // Guards the premise of the row: if the stamps differed, the conflict would be found
         // without the hash and the row would prove nothing. A failed ASSERT here leaves the
         // lambda, not the test.
         ASSERT_TRUE(fileVersionOf(full("2026/1220-定例.txt")).value()->sameStamp(before));
       },
       Names{"1220-定例.txt"}, "夕の本文", "1220-定例.txt"},
      {"deleted", [this] { fs::remove(native(full("2026/1220-定例.txt"))); }, Names{}, std::nullopt, ""},
      {"deleted and made again",
       [this] {
         fs::remove(native(full("2026/1220-定例.txt")));
         put("2026/1220-定例.txt", "新しい");
       },
       Names{"1220-定例.txt"}, "新しい", "1220-定例.txt"},
  };
  for (const Row& row : rows) {
    // The whole data folder goes before each row. A file left by an earlier row, such as
    // 1220-外部変更.txt, would otherwise be a second report of the same date.
    fs::remove_all(native(full("")));
    const ReportDocument doc = opened();
    row.outside();
    // Both the path and the version are those from before the outside change, as a page that
    // noticed nothing would send them.
    auto saved = store.SaveReportChecked(doc.fullPath(), doc.version, "ページの本文");
    // A conflict is a successful answer with its flag set, not an error, so the result itself must
    // hold a value.
    ASSERT_TRUE(saved) << row.what << ": " << saved.error().message;
    EXPECT_TRUE(saved->conflict) << row.what;
    EXPECT_EQ(names("2026"), row.after) << row.what;
    // With no report of the date left, the conflict comes without a record, and there is nothing
    // more to compare.
    if (!row.disk) {
      EXPECT_FALSE(saved->record) << row.what;
      continue;
    }
    ASSERT_TRUE(saved->record) << row.what;
    EXPECT_EQ(saved->record->content, *row.disk) << row.what;
    EXPECT_EQ(saved->record->fileName(), row.diskName) << row.what;
    // The hash is taken at the record's own path, not at doc's, because in the renamed row the
    // report now stands elsewhere. With this version the page can base its next save on what it
    // was just shown.
    EXPECT_EQ(saved->record->version, testing::versionWithHash(std::string(saved->record->fullPath()))) << row.what;
    EXPECT_EQ(read("2026/" + row.diskName), *row.disk) << row.what << ": the disk's text is untouched";
  }
}

// Follows the chain of versions: a successful save returns a new one, the next save must be based
// on that, and the one before it no longer passes.
TEST_F(CheckedTest, ASaveOfTheSameVersionWritesWithoutEchoingTheText) {
  const ReportDocument doc = opened();
  auto first = store.SaveReportChecked(doc.fullPath(), doc.version, "一回目");
  ASSERT_TRUE(first && !first->conflict && first->record);
  EXPECT_EQ(read("2026/1220-定例.txt"), "一回目");
  // On success the record leaves the content empty, unlike a conflict, whose record carries the
  // disk's text.
  EXPECT_EQ(first->record->content, "") << "the page has the text already";
  EXPECT_EQ(first->record->version, testing::versionWithHash(std::string(doc.fullPath())));
  EXPECT_NE(first->record->version, doc.version);

  // Uses the version returned by the first save, without opening the report again.
  auto second = store.SaveReportChecked(doc.fullPath(), first->record->version, "二回目");
  ASSERT_TRUE(second && !second->conflict);
  EXPECT_EQ(read("2026/1220-定例.txt"), "二回目");
  // doc.version belongs to 朝の本文, two saves ago. The conflict shows that the store's own writes
  // make a version stale just as another program's do.
  auto stale = store.SaveReportChecked(doc.fullPath(), doc.version, "古い版から");
  ASSERT_TRUE(stale);
  EXPECT_TRUE(stale->conflict) << "the version before the last save is stale too";
  EXPECT_EQ(read("2026/1220-定例.txt"), "二回目");
}

// Passing no version states that the page expects no file. The save then creates one, but solely
// when the date has no report under whatever title.
TEST_F(CheckedTest, ADeletedReportIsMadeAgainOnlyUnderTheNameShown) {
  const ReportDocument doc = opened();
  fs::remove(native(std::string(doc.fullPath())));
  put("2026/1219-前日.txt", "前日の本文");  // a carry-over source must not lend its title
  auto made = store.SaveReportChecked(doc.fullPath(), std::nullopt, "消された後の本文");
  ASSERT_TRUE(made && !made->conflict) << (made ? "" : made.error().message);
  // The new file takes its name from the path passed in, so it is 定例 again, although the report of
  // the day before is called 前日.
  EXPECT_EQ(names("2026"), (Names{"1219-前日.txt", "1220-定例.txt"}));
  EXPECT_EQ(read("2026/1220-定例.txt"), "消された後の本文");
  EXPECT_TRUE(made->record->isCreated);

  // Expecting no file while one stands there, or while the date lives on under another name.
  auto taken = store.SaveReportChecked(doc.fullPath(), std::nullopt, "二重作成");
  ASSERT_TRUE(taken);
  EXPECT_TRUE(taken->conflict);
  EXPECT_EQ(taken->record->content, "消された後の本文");
  // Now the path itself is free but the date is not. A check of the path alone would create a
  // second report for 12-20.
  fs::rename(native(std::string(doc.fullPath())), native(full("2026/1220-改名.txt")));
  auto elsewhere = store.SaveReportChecked(doc.fullPath(), std::nullopt, "二重作成");
  ASSERT_TRUE(elsewhere);
  EXPECT_TRUE(elsewhere->conflict);
  EXPECT_EQ(elsewhere->record->fileName(), "1220-改名.txt");
  EXPECT_EQ(names("2026"), (Names{"1219-前日.txt", "1220-改名.txt"}));
}

// Takes the rename and the format switch through a current version, a report renamed elsewhere and
// a report rewritten elsewhere. A refused call must leave the folder's names as they were.
TEST_F(CheckedTest, RenamesAndFormatSwitchesCheckTheVersionToo) {
  ReportDocument doc = opened();
  auto renamed = store.RenameDailyTitleChecked(doc.fullPath(), doc.version, "障害対応");
  ASSERT_TRUE(renamed && !renamed->conflict) << (renamed ? "" : renamed.error().message);
  EXPECT_EQ(names("2026"), Names{"1220-障害対応.txt"});
  EXPECT_EQ(renamed->record->content, "朝の本文");
  // A rename moves the same file, so its id in the version stays, while the path in the record
  // changes.
  EXPECT_EQ(renamed->record->version->fileId, doc.version->fileId);

  // Another program renames it; the page, still on the name it knew, must not rename it back.
  fs::rename(native(full("2026/1220-障害対応.txt")), native(full("2026/1220-外部変更.txt")));
  // The page's path no longer exists, yet the date still has a report. The store answers with that
  // one as a conflict instead of failing or giving it the old title back.
  auto back = store.RenameDailyTitleChecked(renamed->record->fullPath(), renamed->record->version, "障害対応");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->conflict);
  EXPECT_EQ(back->record->fileName(), "1220-外部変更.txt");
  EXPECT_EQ(names("2026"), Names{"1220-外部変更.txt"});

  // This copy keeps the version from before the rewrite below, which makes the first switch stale.
  // The path stays right, so the version alone decides.
  const ReportDocument now = *back->record;
  put("2026/1220-外部変更.txt", "書き換え");
  auto switched = store.ChangeReportExtChecked(now.fullPath(), now.version, "md");
  ASSERT_TRUE(switched);
  EXPECT_TRUE(switched->conflict);
  EXPECT_EQ(names("2026"), Names{"1220-外部変更.txt"});
  // Same path, but with the version out of the conflict's record. That is how a caller goes on
  // after a conflict without reading the report separately.
  auto fresh = store.ChangeReportExtChecked(now.fullPath(), switched->record->version, "md");
  ASSERT_TRUE(fresh && !fresh->conflict);
  EXPECT_EQ(names("2026"), Names{"1220-外部変更.md"});
}

TEST_F(CheckedTest, AppendsCheckTheMonthlyReportsVersion) {
  // An empty path with no version says that the page saw no monthly report. The file is created
  // and holds just the line, with no line break in front.
  auto none = store.AppendToMonthlyChecked(2026, 12, "", std::nullopt, "一行目", "txt");
  ASSERT_TRUE(none && !none->conflict) << (none ? "" : none.error().message);
  EXPECT_EQ(read("2026/12-月報.txt"), "一行目");
  const ReportDocument monthly = *none->record;

  // The same claim of no report is now wrong, as the first call made one. Without the check a page
  // with an outdated view would append to a text it never showed.
  auto again = store.AppendToMonthlyChecked(2026, 12, "", std::nullopt, "二重", "txt");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->conflict) << "the page thought there was none";
  put("2026/12-月報.txt", "他で追記");
  auto stale = store.AppendToMonthlyChecked(2026, 12, monthly.fullPath(), monthly.version, "二行目", "txt");
  ASSERT_TRUE(stale);
  EXPECT_TRUE(stale->conflict);
  EXPECT_EQ(stale->record->content, "他で追記");
  // The path is unchanged and the version comes from the conflict. The appended text is joined to
  // the other program's text with one line feed.
  auto fresh = store.AppendToMonthlyChecked(2026, 12, monthly.fullPath(), stale->record->version, "二行目", "txt");
  ASSERT_TRUE(fresh && !fresh->conflict);
  EXPECT_EQ(read("2026/12-月報.txt"), "他で追記\n二行目");

  put("2026/12-月報.txt", "一\r\n二");
  // put has changed the file once more, so the current version is read straight from disk. The old
  // text breaks its lines with CR LF, so the joining break is CR LF too: 一, 二 and 三 end up with
  // the same breaks between them.
  auto crlf = store.AppendToMonthlyChecked(2026, 12, monthly.fullPath(), fileVersionOf(full("2026/12-月報.txt")).value(),
                                           "三", "txt");
  ASSERT_TRUE(crlf && !crlf->conflict);
  EXPECT_EQ(read("2026/12-月報.txt"), "一\r\n二\r\n三") << "the report's own line breaks";
}

// A path that is not a report of this data folder gives an error, not a conflict, and the error
// quotes the path.
TEST_F(CheckedTest, PathsOutsideTheDataFolderAreRefusedAndTouchNothing) {
  const ReportDocument doc = opened();
  tmp.put("other/2026/1220-定例.txt", "別のフォルダ");
  // The first path has a proper year folder and name and differs in its root alone. The others
  // stay under this store's folder and break the rule by name or depth; in the last, December 32
  // is no date.
  const std::string paths[] = {
      tmp.at("other/2026/1220-定例.txt"),  // another data folder
      full("2026/notes.txt"),              // not a report's name
      full("1220-定例.txt"),               // not in a year folder
      full("2026/sub/1220-定例.txt"),
      full("2026/1231-x.txt.conflict-20261231-120000"),
      full("2026/1231.conflict-20261231-120000-x.txt"),
      full("2026/1232-x.txt"),
  };
  for (const std::string& path : paths) {
    // The version is that of a real report, so it gives no reason of its own to refuse.
    auto saved = store.SaveReportChecked(path, doc.version, "x");
    ASSERT_FALSE(saved) << path;
    EXPECT_EQ(saved.error().message, "保存先フォルダのレポートではありません: " + path);
    EXPECT_FALSE(store.RenameDailyTitleChecked(path, doc.version, "y")) << path;
  }
  EXPECT_EQ(tmp.read("other/2026/1220-定例.txt"), "別のフォルダ");
  EXPECT_EQ(read("2026/1220-定例.txt"), "朝の本文");
}

// Saves two losing texts at one moment, then checks their names, their content and that lookups
// still see one report.
TEST_F(CheckedTest, TheLosingSideIsKeptBesideTheReportUnderANameLookupsIgnore) {
  const ReportDocument doc = opened();
  // One time for both calls makes the two names collide on purpose, which forces the second to
  // take a number.
  const auto now = std::chrono::system_clock::now();
  auto first = store.SaveConflictCopy(doc.fullPath(), "負けた側", now);
  auto second = store.SaveConflictCopy(doc.fullPath(), "もう一つ", now);
  ASSERT_TRUE(first && second) << (first ? second.error().message : first.error().message);
  EXPECT_NE(*first, *second);
  const std::string name(baseName(*first));
  EXPECT_TRUE(name.starts_with("1220.conflict-") && name.ends_with("-定例.txt")) << name;
  // The time stamp has a fixed width of 15 characters, so the length can be checked without
  // knowing the time.
  EXPECT_EQ(name.size(), std::string("1220.conflict-YYYYMMDD-HHMMSS-定例.txt").size());
  // Cuts the title and extension off the first name and puts -2 before them, so the number follows
  // the time stamp and the extension stays last.
  EXPECT_EQ(std::string(baseName(*second)), name.substr(0, name.size() - std::string("-定例.txt").size()) + "-2-定例.txt");
  EXPECT_EQ(read("2026/" + name), "負けた側");
  EXPECT_EQ(names("2026").size(), 3u);

  auto found = store.findDaily(2026, 12, 20);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->fileName(), "1220-定例.txt");
  auto listing = store.listMonthsAt(2026, 12);
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->front().dailyReports.size(), 1u) << "the copies are not reports";
}

// A copy keeps the report's extension, so that a double click opens it in an editor, and no
// report's pattern matches it, so that no lookup, listing or sweep takes it for a report.
TEST(ConflictCopyNames, KeepTheExtensionAndMatchNoReport) {
  // A report's name, the number of the copy and the name it must get. Number 1 is left out of the
  // name; from 2 on it follows the time stamp.
  struct Row {
    const char* report;
    int n;
    const char* want;
  };
  // The mark goes in after the leading part of the name and the rest follows it. In
  // 1220-a.b.md.txt the dots inside the title stay, and the copy still ends in .txt.
  for (const Row& row : {Row{"1220-定例.txt", 1, "1220.conflict-20261220-101500-定例.txt"},
                         Row{"1220-定例.txt", 2, "1220.conflict-20261220-101500-2-定例.txt"},
                         Row{"1220.md", 1, "1220.conflict-20261220-101500.md"},
                         Row{"1220-a.b.md.txt", 1, "1220.conflict-20261220-101500-a.b.md.txt"},
                         Row{"12-月報.md", 1, "12.conflict-20261220-101500-月報.md"},
                         Row{"12-月報.txt", 3, "12.conflict-20261220-101500-3-月報.txt"},
                         Row{"notes.txt", 1, "notes.conflict-20261220-101500.txt"}}) {
    const std::string name = conflictCopyName(row.report, "20261220-101500", row.n);
    EXPECT_EQ(name, row.want) << row.report;
    EXPECT_FALSE(matchDailyName(name)) << name;
    EXPECT_FALSE(matchMonthlyName(name)) << name;
    EXPECT_FALSE(parseLeftoverName(name)) << name;
    // What the history panel lists as the report's copies, and takes to read.
    const std::string_view report = row.report;
    // In this table a leading digit is enough to tell reports from notes.txt, which gets a copy
    // name but must not count as a report's copy.
    const bool isReport = report[0] >= '0' && report[0] <= '9';
    EXPECT_EQ(isReportConflictCopyName(name), isReport) << name;
    if (isReport) {
      // Cutting at the first dash or dot gives the date part: 1220-定例.txt and 1220.md both give
      // 1220, and 12-月報.md gives 12.
      EXPECT_TRUE(name.starts_with(conflictCopyPrefix(report.substr(0, report.find_first_of("-.")))));
    }
    EXPECT_FALSE(isReportConflictCopyName(row.report)) << row.report;
  }
}

// Reads three times by the path of the first open: unchanged, after a rename and after a deletion.
TEST_F(CheckedTest, ReadingFollowsARenameAndSeesADeletion) {
  const ReportDocument doc = opened();
  auto same = store.readReportAt(doc.fullPath());
  ASSERT_TRUE(same && *same);
  EXPECT_EQ((*same)->version, doc.version);
  fs::rename(native(std::string(doc.fullPath())), native(full("2026/1220-外部変更.txt")));
  // The old path is passed although nothing stands there. The report is found by its date, and the
  // equal file id shows that it is the same file.
  auto moved = store.readReportAt(doc.fullPath());
  ASSERT_TRUE(moved && *moved);
  EXPECT_EQ((*moved)->title(), "外部変更");
  EXPECT_EQ((*moved)->version->fileId, doc.version->fileId);
  fs::remove(native(full("2026/1220-外部変更.txt")));
  auto gone = store.readReportAt(doc.fullPath());
  // A missing report is a successful read with an empty optional, so it can be told from a read
  // that failed.
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);
  EXPECT_EQ(names("2026"), Names{}) << "reading creates nothing";
}

}  // namespace
}  // namespace tomeliq
