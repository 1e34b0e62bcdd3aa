/*
 * Checks opening a report by date or month, creating it when there is none. The store validates
 * the date, looks for an existing file and opens that as it is. For a missing daily report it
 * searches for the latest earlier one and carries over its title and text, while a missing monthly
 * report starts empty. The tests also cover failures along this path and a name that becomes
 * occupied before creation. Where the fault hook is used, it is cleared before any assertion can
 * end the test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "store_fixture.h"
#include "util/file_fault.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;

TEST_F(StoreTest, FirstDailyReportIsCreatedEmptyWithItsFolders) {
  auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  ASSERT_TRUE(doc) << doc.error().message;
  ReportDocument want;
  static_cast<ReportSummary&>(want) = store.makeSummary("daily", 2026, 12, 20, "日報", "txt", "1220-日報.txt");
  want.isCreated = true;
  // Modification time and file id cannot be known in advance, so the expected version is taken
  // from the file just created.
  want.version = testing::versionWithHash(std::string(want.fullPath()));
  EXPECT_EQ(*doc, want);
  EXPECT_EQ(names("2026"), Names{"1220-日報.txt"});
  EXPECT_EQ(read("2026/1220-日報.txt"), "");
  EXPECT_EQ(tmp.mode("data"), 0755u);
  EXPECT_EQ(tmp.mode("data/2026"), 0755u);
  EXPECT_EQ(tmp.mode("data/2026/1220-日報.txt"), 0644u);
}

// Each default title is reduced to nothing by sanitising, and the record's title must then be
// empty too, not the raw input.
TEST_F(StoreTest, DefaultTitleThatSanitisesAwayGivesTheBareName) {
  for (const char* title : {"", "///", " ... ", "\t"}) {
    auto doc = store.OpenOrCreateDaily(2026, 12, 20, title, "md");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->fileName(), "1220.md") << title;
    EXPECT_EQ(doc->title(), "") << title;
    // Without the deletion the next round would open this file instead of creating one, and its
    // default title would go untested.
    ASSERT_EQ(::unlink(std::string(doc->fullPath()).c_str()), 0);
  }
}

// The source's title replaces the default one when it has any, and the text is copied whole. The
// format is not inherited: 1218-定例.md with default "txt" gives 1220-定例.txt.
TEST_F(StoreTest, NewDailyReportCarriesOverTheLatestEarlierOne) {
  struct Row {
    const char* name;
    Names files;  // relative to the data folder, all holding "text of <name>"
    std::int64_t y, m, d;
    std::string defaultTitle, defaultExt;
    std::string wantRelPath, wantTitle, wantCopiedFrom, wantContentOf;
  };
  const Row rows[] = {
      {"title and text, default format", {"2026/1218-定例.md"}, 2026, 12, 20, "日報", "txt",
       "2026/1220-定例.txt", "定例", "2026-12-18", "2026/1218-定例.md"},
      {"untitled source keeps the default title", {"2026/1219.txt"}, 2026, 12, 20, "日報", "md",
       "2026/1220-日報.md", "日報", "2026-12-19", "2026/1219.txt"},
      {"earlier year", {"2025/1226.txt"}, 2026, 1, 5, "日報", "txt", "2026/0105-日報.txt", "日報", "2025-12-26",
       "2025/1226.txt"},
      {"latest before, not the later one", {"2026/1210-a.txt", "2026/1218-b.txt"}, 2026, 12, 15, "", "txt",
       "2026/1215-a.txt", "a", "2026-12-10", "2026/1210-a.txt"},
      {"titled file wins a tie", {"2026/1218.txt", "2026/1218-定例.txt"}, 2026, 12, 20, "日報", "txt",
       "2026/1220-定例.txt", "定例", "2026-12-18", "2026/1218-定例.txt"},
      {"record keeps the source title as found", {"2026/1218- 定例..txt"}, 2026, 12, 20, "", "txt",
       "2026/1220-定例.txt", " 定例.", "2026-12-18", "2026/1218- 定例..txt"},
  };
  for (const Row& row : rows) {
    // A folder of its own for each row keeps one row's files from becoming the carry-over source
    // of another.
    testing::TempFolder folder;
    const ReportStore local(folder.at("data"));
    // The CRLF ending shows that the text is copied without line-end conversion.
    for (const auto& f : row.files) folder.put("data/" + f, "text of " + f + "\r\n");
    auto doc = local.OpenOrCreateDaily(row.y, row.m, row.d, row.defaultTitle, row.defaultExt);
    ASSERT_TRUE(doc) << row.name << ": " << doc.error().message;
    EXPECT_TRUE(doc->isCreated) << row.name;
    EXPECT_EQ(doc->relPath(), row.wantRelPath) << row.name;
    // In the last row the file name holds the sanitised "定例", but the record reports " 定例." as it
    // stood in the source's name.
    EXPECT_EQ(doc->title(), row.wantTitle) << row.name;
    EXPECT_EQ(doc->copiedFrom, row.wantCopiedFrom) << row.name;
    const std::string wantContent = "text of " + row.wantContentOf + "\r\n";
    EXPECT_EQ(doc->content, wantContent) << row.name;
    EXPECT_EQ(folder.read("data/" + row.wantRelPath), wantContent) << row.name;
  }
}

// Existence decides, not content: the empty report of the 20th is not filled from the 19th. The
// default title and format are ignored as well, so no second file for that date appears.
TEST_F(StoreTest, ExistingDailyReportOpensUnchangedWithoutCarryOver) {
  put("2026/1219-前日.txt", "yesterday");
  put("2026/1220.md", "");
  auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  ASSERT_TRUE(doc);
  EXPECT_FALSE(doc->isCreated);
  EXPECT_EQ(doc->copiedFrom, "");
  EXPECT_EQ(doc->content, "");
  EXPECT_EQ(doc->fileName(), "1220.md");
  EXPECT_EQ(names("2026"), (Names{"1219-前日.txt", "1220.md"}));
}

// The title comes from the file name, which the folder listing still provides; the text needs the
// file itself to be opened.
TEST_F(StoreTest, UnreadableSourceLendsItsTitleButNoText) {
  put("2026/1218-定例.txt", "secret");
  const std::string source = full("2026/1218-定例.txt");
  setFileFaultHook([source](FileCall call, std::string_view path) {
    return call == FileCall::open && path == source ? EACCES : 0;
  });
  auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  setFileFaultHook({});
  ASSERT_TRUE(doc) << doc.error().message;
  EXPECT_TRUE(doc->isCreated);
  EXPECT_EQ(doc->fileName(), "1220-定例.txt");
  EXPECT_EQ(doc->content, "");
  // The source date is recorded when text was copied, so it stays empty although the title was
  // taken over.
  EXPECT_EQ(doc->copiedFrom, "");
  EXPECT_EQ(read("2026/1220-定例.txt"), "");
}

// Years run from 1900 to 9999, and days are checked against the month. Messages pad month and day
// to two digits, so month 0 reads "2026-00".
TEST_F(StoreTest, OpenRefusesImpossibleDatesAndMonths) {
  struct Row {
    std::int64_t y, m, d;
    std::string want;
  };
  const Row daily[] = {
      {2026, 2, 30, "不正な日付です: 2026-02-30"},
      {1899, 12, 31, "不正な日付です: 1899-12-31"},
      {10000, 1, 1, "不正な日付です: 10000-01-01"},
      {2026, 4, 31, "不正な日付です: 2026-04-31"},
  };
  for (const Row& row : daily) {
    auto doc = store.OpenOrCreateDaily(row.y, row.m, row.d, "日報", "txt");
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message, row.want);
  }
  const Row monthly[] = {
      {2026, 13, 0, "不正な年月です: 2026-13"},
      {1899, 12, 0, "不正な年月です: 1899-12"},
      {2026, 0, 0, "不正な年月です: 2026-00"},
  };
  // The day in these rows is a filler, as the monthly call does not take one.
  for (const Row& row : monthly) {
    auto doc = store.OpenOrCreateMonthly(row.y, row.m, "txt");
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message, row.want);
  }
  // Refusal comes before any folder is created.
  EXPECT_FALSE(tmp.exists("data"));
}

// The extension argument matters at creation, where "TXT" is normalised to "txt". Asking for "md"
// later opens the existing text file and makes no second report.
TEST_F(StoreTest, MonthlyReportIsCreatedEmptyThenOpened) {
  auto created = store.OpenOrCreateMonthly(2026, 12, "TXT");
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->isCreated);
  EXPECT_EQ(created->fileName(), "12-月報.txt");
  EXPECT_EQ(created->title(), "月報");
  EXPECT_EQ(created->day, 0);
  EXPECT_EQ(created->dateKey(), "2026-12");
  EXPECT_EQ(read("2026/12-月報.txt"), "");

  put("2026/12-月報.txt", "内容");
  auto opened = store.OpenOrCreateMonthly(2026, 12, "md");
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->isCreated);
  EXPECT_EQ(opened->content, "内容");
  EXPECT_EQ(names("2026"), Names{"12-月報.txt"});
}

// The lookup's error is handed on unchanged, and creation is not attempted on top of an unknown
// state.
TEST_F(StoreTest, OpenFailsWhenTheYearFolderCannotBeListed) {
  put("2026", "file");
  auto daily = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
  ASSERT_FALSE(daily);
  EXPECT_EQ(daily.error().message, "open " + full("2026") + ": Not a directory");
  auto monthly = store.OpenOrCreateMonthly(2026, 12, "txt");
  ASSERT_FALSE(monthly);
  EXPECT_EQ(monthly.error().message, daily.error().message);
}

// The year folder can still be opened, so the lookup for the 20th succeeds; the search for an
// earlier report then needs the data folder and fails. Unlike an unreadable source file, this
// stops the creation, and no new report is left behind.
TEST_F(StoreTest, OpenFailsWhenTheDataFolderCannotBeListedForTheCarryOver) {
  put("2026/1218.txt", "x");
  const std::string data = tmp.at("data");
  setFileFaultHook([data](FileCall call, std::string_view path) {
    return call == FileCall::open && path == data ? EACCES : 0;
  });
  auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  setFileFaultHook({});
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().message, "open " + data + ": Permission denied");
  EXPECT_EQ(names("2026"), Names{"1218.txt"});
}

// Another process makes the report between our lookup and our creation: we open its file
// and keep its text instead of replacing it.
TEST_F(StoreTest, CreationThatLosesTheRaceOpensTheOtherFile) {
  // The year folder exists beforehand, so the hook can plant the competing file in it.
  tmp.mkdir("data/2026");
  const std::string target = full("2026/1220-日報.txt");
  bool planted = false;
  setFileFaultHook([&](FileCall call, std::string_view path) {
    // Opening a path with ".tomeliq-" in it marks the moment when the lookup is over and the final
    // name is still free. The flag goes up before put(), so the file is planted once, and
    // returning 0 lets the store's own call continue.
    if (!planted && call == FileCall::open && path.find(".tomeliq-") != std::string_view::npos) {
      planted = true;
      put("2026/1220-日報.txt", "theirs");
    }
    return 0;
  });
  auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  setFileFaultHook({});
  ASSERT_TRUE(doc) << doc.error().message;
  EXPECT_FALSE(doc->isCreated);
  EXPECT_EQ(doc->content, "theirs");
  // The competing file stands alone: no temporary file or second report remains beside it.
  EXPECT_EQ(names("2026"), Names{"1220-日報.txt"});
}

// A name held by something the lookups do not count (here a folder; on a case-insensitive
// file system, a file differing in letter case) is reported and left alone.
TEST_F(StoreTest, CreationOntoANameTakenByAnUnseenEntryFails) {
  // Lookups pass over folders, so both reports seem to be missing until creation finds the name
  // occupied. The error carries the bare file name, not the full path.
  tmp.mkdir("data/2026/1220-日報.txt");
  tmp.put("data/2026/1220-日報.txt/keep", "x");
  tmp.mkdir("data/2026/12-月報.txt");
  auto daily = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  ASSERT_FALSE(daily);
  EXPECT_EQ(daily.error().message, "同名のファイルが既に存在します: 1220-日報.txt");
  auto monthly = store.OpenOrCreateMonthly(2026, 12, "txt");
  ASSERT_FALSE(monthly);
  EXPECT_EQ(monthly.error().message, "同名のファイルが既に存在します: 12-月報.txt");
  EXPECT_EQ(names("2026"), (Names{"12-月報.txt", "1220-日報.txt"}));
  // The inner file proves that the folder was neither replaced nor emptied.
  EXPECT_EQ(tmp.read("data/2026/1220-日報.txt/keep"), "x");
}

}  // namespace
}  // namespace tomeliq
