/*
 * Checks how the store finds reports on disk: single lookups by date or month, a scan of the whole
 * data folder, and the search for the latest daily report before a date. Most tests plant files
 * through the fixture, call the store and compare the summaries it derives from folder and file
 * names. Results come in two layers, where the outer one tells whether the folders could be read
 * and, for single lookups, the inner one whether a report was found. Tests that block a folder
 * install a process-level fault hook and must clear it again before they can return.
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

// Summaries are built from the arguments alone, so these paths need not exist. The data folder is
// tidied as text: "/./", the doubled slash and the trailing slash drop out.
TEST(MakeSummary, FillsPathsAndDateKeyFromTheArguments) {
  const ReportStore store("/home/a/./Documents//DailyReport/");
  EXPECT_EQ(store.yearDir(2026), "/home/a/Documents/DailyReport/2026");
  // Years are padded to four digits, the form in which year folders are recognised.
  EXPECT_EQ(store.yearDir(1), "/home/a/Documents/DailyReport/0001");

  const ReportSummary daily = store.makeSummary("daily", 2026, 12, 20, "タイトル", "txt", "1220-タイトル.txt");
  EXPECT_EQ(daily, (ReportSummary{"daily", 2026, 12, 20, "2026-12-20", "タイトル", "txt", "1220-タイトル.txt",
                                  "2026/1220-タイトル.txt", "/home/a/Documents/DailyReport/2026/1220-タイトル.txt"}));
  // A monthly report has day 0, and its date key stops at the month.
  const ReportSummary monthly = store.makeSummary("monthly", 2026, 3, 0, "月報", "md", "03-月報.md");
  EXPECT_EQ(monthly.dateKey(), "2026-03");
  EXPECT_EQ(monthly.relPath(), "2026/03-月報.md");
  // Only the exact type "daily" gets the long date key.
  EXPECT_EQ(store.makeSummary("Daily", 2026, 12, 20, "", "txt", "1220.txt").dateKey(), "2026-12");
  // A relative data folder stays relative: "data/.." cancels out and leaves "x".
  EXPECT_EQ(ReportStore("data/../x").makeSummary("daily", 2026, 1, 2, "", "md", "0102.md").fullPath(),
            "x/2026/0102.md");
}

// '-' (0x2D) sorts before '.' (0x2E), so both titled names come before "1220.txt", and between
// those two ".md" comes before ".txt".
TEST_F(StoreTest, FindDailyTakesTheFirstNameInByteOrder) {
  put("2026/1220.txt", "plain");
  put("2026/1220-メモ.md", "memo");
  put("2026/1220-メモ.txt", "memo txt");
  auto found = store.findDaily(2026, 12, 20);
  ASSERT_TRUE(found);
  // The first check rules out a failed lookup, this one an empty answer; both must hold before the
  // summary can be read through two dereferences.
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->fileName(), "1220-メモ.md");
  EXPECT_EQ((*found)->title(), "メモ");
  EXPECT_EQ((*found)->ext(), "md");
  EXPECT_EQ((*found)->fullPath(), full("2026/1220-メモ.md"));
}

TEST_F(StoreTest, FindMonthlyPrefersMdOverTxt) {
  put("2026/12-月報.txt");
  put("2026/12-月報.md");
  put("2026/11-月報.txt");
  auto found = store.findMonthly(2026, 12);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ(**found, store.makeSummary("monthly", 2026, 12, 0, "月報", "md", "12-月報.md"));
}

// Near misses must not be picked up: an upper-case extension, a dash with no title after it, a
// leading dot. The two folders carry well-formed names and are passed over because they are not
// files.
TEST_F(StoreTest, LookupsIgnoreNamesOutsideTheGrammar) {
  put("2026/1220.TXT");
  put("2026/1220-.txt");
  put("2026/12-月報.MD");
  put("2026/.1220.txt");
  tmp.mkdir("data/2026/1220-folder.txt");
  tmp.mkdir("data/2026/12-月報.md");
  auto daily = store.findDaily(2026, 12, 20);
  ASSERT_TRUE(daily) << daily.error().message;
  EXPECT_FALSE(*daily) << (*daily)->fileName();
  auto monthly = store.findMonthly(2026, 12);
  ASSERT_TRUE(monthly);
  EXPECT_FALSE(*monthly) << (*monthly)->fileName();
}

TEST_F(StoreTest, FindsNamesThatAreNotUtf8ByTheirRealBytes) {
  put("2026/1220-\xff\xfe.txt", "bytes");
  auto found = store.findDaily(2026, 12, 20);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->fileName(), "1220-\xff\xfe.txt");
  EXPECT_EQ((*found)->title(), "\xff\xfe");
  // The requested title is empty, yet the text comes back, so opening found the planted file by
  // its raw bytes instead of creating "1220.txt".
  EXPECT_EQ(store.OpenOrCreateDaily(2026, 12, 20, "", "txt")->content, "bytes");
}

// A missing data folder or year folder is an ordinary "no report". Something other than a folder
// at that path is an error that names the path.
TEST_F(StoreTest, MissingFoldersAreNoneAndAFileInTheWayIsAnError) {
  auto noData = store.findDaily(2026, 12, 20);
  ASSERT_TRUE(noData);
  EXPECT_FALSE(*noData);
  tmp.mkdir("data");
  auto noYear = store.findMonthly(2026, 12);
  ASSERT_TRUE(noYear);
  EXPECT_FALSE(*noYear);

  put("2026", "a file where the year folder should be");
  auto daily = store.findDaily(2026, 12, 20);
  ASSERT_FALSE(daily);
  EXPECT_EQ(daily.error().message, "open " + full("2026") + ": Not a directory");
  auto monthly = store.findMonthly(2026, 12);
  ASSERT_FALSE(monthly);
  EXPECT_EQ(monthly.error().message, daily.error().message);
}

// Expected lists follow folder order, then name order within a folder. Each planted file that is
// absent from them breaks one rule on year folder, date, month or file name.
TEST_F(StoreTest, ScanListsReportsInFolderAndNameOrder) {
  put("2026/1220-定例.md");
  put("2026/0105.txt");
  put("2026/12-月報.txt");
  put("2026/01-月報.md");
  put("2026/0230.txt");     // no such date
  put("2026/13-月報.txt");  // no such month
  put("2026/00-月報.txt");
  put("2026/notes.txt");
  put("2026/sub/0101.txt");  // sub-folders of year folders are not read
  put("2025/1231.txt");
  put("1899/0101.txt");     // daily reports need a year from 1900
  put("0001/05-月報.md");   // monthly reports are listed in any year folder
  put("2024", "a file named like a year");
  put("2026年/1220.txt");
  put("02026/1221.txt");
  put("readme.txt");

  auto scan = store.scanAllReports();
  ASSERT_TRUE(scan) << scan.error().message;
  Names daily, monthly;
  for (const auto& s : scan->daily) daily.emplace_back(s.relPath());
  for (const auto& s : scan->monthly) monthly.emplace_back(s.relPath());
  // "1899/0101.txt" fails the daily year limit, while "0001/05-月報.md" below passes because monthly
  // reports have no such limit.
  EXPECT_EQ(daily, (Names{"2025/1231.txt", "2026/0105.txt", "2026/1220-定例.md"}));
  EXPECT_EQ(monthly, (Names{"0001/05-月報.md", "2026/01-月報.md", "2026/12-月報.txt"}));
  EXPECT_EQ(scan->daily[2], store.makeSummary("daily", 2026, 12, 20, "定例", "md", "1220-定例.md"));
  EXPECT_EQ(scan->monthly[0], store.makeSummary("monthly", 1, 5, 0, "月報", "md", "05-月報.md"));
}

// The first scan has to run before anything creates "data"; the second finds a plain file at that
// path.
TEST_F(StoreTest, ScanOfMissingDataFolderIsEmptyAndOfAFileIsAnError) {
  auto empty = store.scanAllReports();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->daily.empty() && empty->monthly.empty());

  tmp.put("data", "not a folder");
  auto scan = store.scanAllReports();
  ASSERT_FALSE(scan);
  EXPECT_EQ(scan.error().message, "open " + tmp.at("data") + ": Not a directory");
}

TEST_F(StoreTest, ScanSkipsAYearFolderThatCannotBeListed) {
  put("2025/1231.txt");
  put("2026/0101.txt");
  const std::string blocked = full("2025");
  // Returning an errno value makes the call fail with it, and 0 lets the call proceed. Here
  // opening the 2025 folder is the one call that fails.
  setFileFaultHook([blocked](FileCall call, std::string_view path) {
    return call == FileCall::open && path == blocked ? EACCES : 0;
  });
  auto scan = store.scanAllReports();
  // With 2025 readable the answer would be 2025/1231.txt. The 2026 report bears the given date
  // itself, so it is not earlier and nothing is left.
  auto latest = store.findLatestDailyBefore(2026, 1, 1);
  // Cleared ahead of the assertions, because a failing ASSERT returns at once and would leave the
  // hook installed for later tests.
  setFileFaultHook({});
  ASSERT_TRUE(scan);
  ASSERT_EQ(scan->daily.size(), 1u);
  EXPECT_EQ(scan->daily[0].relPath(), "2026/0101.txt");
  ASSERT_TRUE(latest);
  EXPECT_FALSE(*latest);
}

// The given date itself does not count: asking for 2026-12-20 skips 1220.txt and yields the 18th.
// Of the two files of that day the titled one wins, as '-' sorts before '.'. The monthly report of
// March 2025 is no candidate for June 2025, so the search goes back to 2024.
TEST_F(StoreTest, LatestDailyBeforeIsStrictlyEarlierAcrossYears) {
  put("2025/1226-年末.txt");
  put("2026/1210.txt");
  put("2026/1218.txt");
  put("2026/1218-定例.txt");
  put("2026/1220.txt");
  put("2025/03-月報.md");
  put("2024/0301.txt");
  put("2027/0101.txt");
  struct Row {
    std::int64_t y, m, d;
    std::string want;  // relPath, or empty for none
  };
  const Row rows[] = {
      {2026, 12, 15, "2026/1210.txt"},
      {2026, 12, 20, "2026/1218-定例.txt"},  // first of the latest date in scan order
      {2026, 12, 21, "2026/1220.txt"},
      {2026, 1, 5, "2025/1226-年末.txt"},
      {2025, 12, 27, "2025/1226-年末.txt"},
      {2025, 6, 1, "2024/0301.txt"},  // nothing earlier in 2025: the year before decides
      {2024, 3, 1, ""},
  };
  for (const Row& row : rows) {
    auto got = store.findLatestDailyBefore(row.y, row.m, row.d);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got ? (*got)->relPath() : "", row.want) << row.y << "-" << row.m << "-" << row.d;
  }
}

}  // namespace
}  // namespace tomeliq
