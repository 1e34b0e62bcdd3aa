/*
 * Checks the report store on Windows, where file names that differ only in letter case normally
 * clash and the system keeps names as UTF-16. The first test only builds paths in memory. The
 * others put files into the fixture's folder, run store operations on one date and then look at
 * the names and bytes left on disk. Absolute paths come out with backslashes, while relative paths
 * keep the forward slash, which is also the form the tests use to place and read files.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "store/report_store.h"
#include "store_fixture.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;

TEST(StorePathsOnWindows, FullPathAndYearDirUseBackslashes) {
  // The slashes, the doubled slash and the "." part must all be folded when the store takes its
  // folder, since later paths are built by adding to it.
  const ReportStore store("C:/Users/a//Documents/./DailyReport");
  EXPECT_EQ(store.yearDir(2026), R"(C:\Users\a\Documents\DailyReport\2026)");
  const ReportSummary daily = store.makeSummary("daily", 2026, 12, 20, "", "txt", "1220.txt");
  EXPECT_EQ(daily.fullPath(), R"(C:\Users\a\Documents\DailyReport\2026\1220.txt)");
  EXPECT_EQ(daily.relPath(), "2026/1220.txt");
  const ReportSummary monthly =
      ReportStore(R"(D:\reports\..\日報\)").makeSummary("monthly", 2026, 3, 0, "月報", "md", "03-月報.md");
  EXPECT_EQ(monthly.fullPath(), R"(D:\日報\2026\03-月報.md)");
  EXPECT_EQ(monthly.relPath(), "2026/03-月報.md");
}

// On a folder that ignores case, the new name already "exists" as the file being renamed, so the
// check for a taken name must not count the file itself.
TEST_F(StoreTest, RenameChangingOnlyTheLetterCaseOfTheTitleSucceeds) {
  put("2026/1220-report.txt", "text");
  auto renamed = store.RenameDailyTitle(2026, 12, 20, "Report");
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ(renamed->fileName(), "1220-Report.txt");
  EXPECT_EQ(renamed->fullPath(), full("2026/1220-Report.txt"));
  EXPECT_EQ(renamed->content, "text");
  EXPECT_EQ(names("2026"), Names{"1220-Report.txt"});
}

TEST_F(StoreTest, RenameOntoANameTakenInAnotherLetterCaseFailsAndKeepsBoth) {
  put("2026/1220-A.txt", "first");   // found first for the 20th: "A" sorts before "b"
  put("2026/1220-b.txt", "second");
  // The date resolves to 1220-A.txt, so the wanted name is 1220-B.txt, and that clashes with the
  // other file, 1220-b.txt, by case alone.
  auto renamed = store.RenameDailyTitle(2026, 12, 20, "B");
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().message, "同名のファイルが既に存在します: 1220-B.txt");
  EXPECT_EQ(names("2026"), (Names{"1220-A.txt", "1220-b.txt"}));
  EXPECT_EQ(read("2026/1220-A.txt"), "first");
  EXPECT_EQ(read("2026/1220-b.txt"), "second");
}

TEST_F(StoreTest, NewReportsWithJapaneseTitlesAreWrittenAsUtf16Names) {
  auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "md");
  ASSERT_TRUE(doc) << doc.error().message;
  EXPECT_EQ(doc->fullPath(), full("2026/1220-日報.md"));
  // The name on disk, read back through the wide API.
  WIN32_FIND_DATAW found{};
  // The wildcard leaves the title out of the query, so the name compared below is what the folder
  // holds and not an echo of the name asked for.
  const HANDLE h = FindFirstFileW(toWide(full("2026/1220-*")).c_str(), &found);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  EXPECT_EQ(std::wstring(found.cFileName), L"1220-\u65E5\u5831.md");
}

TEST_F(StoreTest, SaveReplacesTheBytesExactlyOnWindows) {
  put("2026/1220-定例.txt", "old");
  // The explicit length 3 keeps the NUL and the "y" after it; without it the string would end at
  // "x".
  for (const std::string& text : {std::string("\xef\xbb\xbf" "a\r\nb\n"), std::string(), std::string("x\0y", 3)}) {
    // The title and extension given here differ from the file's, and the date's existing file must
    // win over both.
    auto doc = store.SaveReport("daily", 2026, 12, 20, text, "日報", "md");
    ASSERT_TRUE(doc) << doc.error().message;
    EXPECT_FALSE(doc->isCreated);
    EXPECT_EQ(doc->fileName(), "1220-定例.txt");
    EXPECT_EQ(read("2026/1220-定例.txt"), text);  // no line-ending or encoding change
  }
  EXPECT_EQ(names("2026"), Names{"1220-定例.txt"});
}

TEST_F(StoreTest, AFileWhereTheYearFolderShouldBeIsAnError) {
  put("2026", "not a folder");
  auto daily = store.findDaily(2026, 12, 20);
  ASSERT_FALSE(daily);
  // rfind with position 0 is a prefix test, which leaves the system's own wording after the colon
  // unchecked.
  EXPECT_EQ(daily.error().message.rfind("open " + full("2026") + ": ", 0), 0u) << daily.error().message;
  auto created = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
  ASSERT_FALSE(created);
  EXPECT_EQ(read("2026"), "not a folder");
}

}  // namespace
}  // namespace tomeliq
