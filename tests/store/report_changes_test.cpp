/*
 * Checks the operations that change report files: saving, renaming by title, changing the format
 * and appending to the monthly report. A test usually lays out files, makes one call, then
 * compares both the returned record and the bytes and names left on disk. Refused calls are
 * checked for their exact message and for leaving the files as they were. The title and extension
 * passed to a save matter only when no file exists yet, and even then a carried title or the fixed
 * monthly name can win.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "store_fixture.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;

TEST_F(StoreTest, SaveReplacesTheBytesExactlyAndKeepsTheName) {
  put("2026/1220-定例.txt", "old");
  // The mode is set by hand so that the check at the end can tell whether a save keeps the
  // permissions of the file it replaces.
  ASSERT_EQ(::chmod(full("2026/1220-定例.txt").c_str(), 0640), 0);
  // The texts cover a byte order mark with mixed line ends, no text, and a zero byte. The literal
  // is split after \xbf because the following a would be read as another hex digit. The length 3
  // is needed because a string built from the pointer alone would end at the zero byte.
  for (const std::string& text : {std::string("\xef\xbb\xbf" "a\r\nb\n"), std::string(), std::string("x\0y", 3)}) {
    auto doc = store.SaveReport("daily", 2026, 12, 20, text, "日報", "md");
    ASSERT_TRUE(doc) << doc.error().message;
    EXPECT_FALSE(doc->isCreated);
    EXPECT_EQ(doc->content, text);
    EXPECT_EQ(doc->fileName(), "1220-定例.txt");
    EXPECT_EQ(doc->copiedFrom, "");
    EXPECT_EQ(read("2026/1220-定例.txt"), text);
  }
  // One name in the folder also means that a save leaves no second file behind.
  EXPECT_EQ(names("2026"), Names{"1220-定例.txt"});
  EXPECT_EQ(tmp.mode("data/2026/1220-定例.txt"), 0640u);
}

// The new file takes its title 定例 from the report of the 18th, not the 日報 passed in, and its
// extension from the argument. The carried text gives way to the text being saved, yet copiedFrom
// still names the date it came from.
TEST_F(StoreTest, SaveOfAVanishedDailyReportCreatesItWithTheSavedText) {
  put("2026/1218-定例.md", "carried");
  auto doc = store.SaveReport("daily", 2026, 12, 20, "typed", "日報", "txt");
  ASSERT_TRUE(doc) << doc.error().message;
  EXPECT_TRUE(doc->isCreated);
  EXPECT_EQ(doc->copiedFrom, "2026-12-18");
  EXPECT_EQ(doc->fileName(), "1220-定例.txt");
  EXPECT_EQ(doc->content, "typed");
  EXPECT_EQ(read("2026/1220-定例.txt"), "typed");
}

TEST_F(StoreTest, SaveOfAMonthlyReport) {
  auto created = store.SaveReport("monthly", 2026, 12, 0, "月の内容", "日報", "md");
  ASSERT_TRUE(created) << created.error().message;
  // isCreated stays false for a monthly report even when this save made the file.
  EXPECT_FALSE(created->isCreated);
  EXPECT_EQ(created->fileName(), "12-月報.md");
  EXPECT_EQ(read("2026/12-月報.md"), "月の内容");

  // The existing md file is found and kept although txt is passed. An empty text empties the file
  // and does not remove it.
  auto saved = store.SaveReport("monthly", 2026, 12, 0, "", "日報", "txt");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->fileName(), "12-月報.md");
  EXPECT_EQ(read("2026/12-月報.md"), "");
  EXPECT_EQ(names("2026"), Names{"12-月報.md"});
}

TEST_F(StoreTest, SaveRefusesImpossibleDates) {
  auto monthly = store.SaveReport("monthly", 2026, 13, 0, "x", "", "txt");
  ASSERT_FALSE(monthly);
  EXPECT_EQ(monthly.error().message, "不正な年月です: 2026-13");
  auto daily = store.SaveReport("Monthly", 2026, 2, 30, "x", "", "txt");  // not exactly "monthly": daily
  ASSERT_FALSE(daily);
  EXPECT_EQ(daily.error().message, "不正な日付です: 2026-02-30");
  // The date is checked before any folder is made, so a refused save leaves no trace.
  EXPECT_FALSE(tmp.exists("data"));
}

TEST_F(StoreTest, RenameMovesTheFileAndKeepsItsText) {
  put("2026/1220.txt", "本文");
  struct Step {
    std::string title, wantName, wantTitle;
  };
  // The steps share one file, each starting from the name the step before left. Colons and slashes
  // are dropped, so x/../y becomes x..y and the file stays in its year folder. A title of blanks,
  // the ideographic space included, becomes empty, and the hyphen goes with it.
  const Step steps[] = {
      {"定例", "1220-定例.txt", "定例"},
      {"定例", "1220-定例.txt", "定例"},  // same title: nothing moves
      {"a:b", "1220-ab.txt", "ab"},
      {" \u3000 ", "1220.txt", ""},
      {"x/../y", "1220-x..y.txt", "x..y"},
  };
  for (const Step& step : steps) {
    auto doc = store.RenameDailyTitle(2026, 12, 20, step.title);
    ASSERT_TRUE(doc) << step.title << ": " << doc.error().message;
    EXPECT_EQ(doc->fileName(), step.wantName);
    EXPECT_EQ(doc->title(), step.wantTitle);
    EXPECT_EQ(doc->content, "本文");
    EXPECT_FALSE(doc->isCreated);
    EXPECT_EQ(names("2026"), Names{step.wantName});
  }
}

TEST_F(StoreTest, RenameWithoutAFileFailsAndCreatesNothing) {
  auto doc = store.RenameDailyTitle(2026, 12, 20, "定例");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().message, "対象の日報ファイルが見つかりません");
  EXPECT_FALSE(tmp.exists("data"));
}

TEST_F(StoreTest, RenameOntoAnotherFileOfTheDateFailsAndKeepsBoth) {
  put("2026/1220-a.txt", "A");
  put("2026/1220-b.txt", "B");
  // The file taken for the date is 1220-a.txt: had it been 1220-b.txt, the title would already
  // match and the call would succeed.
  auto doc = store.RenameDailyTitle(2026, 12, 20, "b");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().message, "同名のファイルが既に存在します: 1220-b.txt");
  EXPECT_EQ(read("2026/1220-a.txt"), "A");
  EXPECT_EQ(read("2026/1220-b.txt"), "B");
}

TEST_F(StoreTest, ChangeFormatRenamesTheExtensionOnly) {
  put("2026/1220-定例.txt", "# 見出し");
  put("2026/12-月報.txt", "月");
  // The format is accepted with blanks around it and in capitals; a leading dot, used further
  // down, is accepted too.
  auto daily = store.ChangeReportExt("daily", 2026, 12, 20, " MD ");
  ASSERT_TRUE(daily) << daily.error().message;
  EXPECT_EQ(daily->fileName(), "1220-定例.md");
  EXPECT_EQ(daily->ext(), "md");
  EXPECT_EQ(daily->title(), "定例");
  EXPECT_EQ(daily->content, "# 見出し");

  auto monthly = store.ChangeReportExt("monthly", 2026, 12, 0, "md");
  ASSERT_TRUE(monthly) << monthly.error().message;
  EXPECT_EQ(monthly->fileName(), "12-月報.md");
  EXPECT_EQ(monthly->dateKey(), "2026-12");
  EXPECT_EQ(monthly->day, 0);
  EXPECT_EQ(monthly->content, "月");

  // Asking for the format the file already has succeeds and must not be taken for a clash with the
  // file itself.
  auto same = store.ChangeReportExt("monthly", 2026, 12, 0, ".md");
  ASSERT_TRUE(same);
  EXPECT_EQ(same->fileName(), "12-月報.md");
  EXPECT_EQ(names("2026"), (Names{"12-月報.md", "1220-定例.md"}));
}

TEST_F(StoreTest, ChangeFormatFailures) {
  auto missing = store.ChangeReportExt("monthly", 2026, 11, 0, "md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "対象のファイルが見つかりません");
  auto missingDaily = store.ChangeReportExt("daily", 2026, 11, 3, "md");
  ASSERT_FALSE(missingDaily);
  EXPECT_EQ(missingDaily.error().message, "対象のファイルが見つかりません");

  put("2026/12-月報.md", "md text");
  put("2026/12-月報.txt", "txt text");
  // With both files present the md one is taken as the source, so the txt name is occupied and
  // neither text may change.
  auto taken = store.ChangeReportExt("monthly", 2026, 12, 0, "txt");
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message, "同名のファイルが既に存在します: 12-月報.txt");
  EXPECT_EQ(read("2026/12-月報.md"), "md text");
  EXPECT_EQ(read("2026/12-月報.txt"), "txt text");
}

TEST_F(StoreTest, AppendPutsTheTextOnALineOfItsOwn) {
  struct Row {
    const char* name;
    std::string before;  // "<none>" for no monthly report
    std::string text, want;
  };
  // A separator is added only where the report does not already end its line, and it follows the
  // line ends in use. "A" gets a line feed, and "A\r\nA2" gets CR LF. A lone CR at the end is
  // completed with a line feed instead of being followed by a whole new line end. An empty report
  // gets no separator, so its first line is not blank.
  const Row rows[] = {
      {"after text", "A", "B", "A\nB"},
      {"after a line feed", "A\n", "B", "A\nB"},
      {"after CR LF", "A\r\n", "B", "A\r\nB"},
      {"after a lone CR", "A\r", "B", "A\r\nB"},
      {"after text in a CR LF report", "A\r\nA2", "B", "A\r\nA2\r\nB"},
      {"after a lone CR in a CR LF report", "A\r\nA2\r", "B", "A\r\nA2\r\nB"},
      {"into an empty report", "", "B", "B"},
      {"into a missing report", "<none>", "B", "B"},
      {"text kept as given", "A", "  B\n", "A\n  B\n"},
  };
  for (const Row& row : rows) {
    testing::TempFolder folder;
    const ReportStore local(folder.at("data"));
    if (row.before != "<none>") folder.put("data/2026/12-月報.md", row.before);
    auto summary = local.AppendToMonthly(2026, 12, row.text, "md");
    ASSERT_TRUE(summary) << row.name << ": " << summary.error().message;
    ReportSummary want = local.makeSummary("monthly", 2026, 12, 0, "月報", "md", "12-月報.md");
    // makeSummary only builds a record from its arguments, so the version is filled in from the
    // file as it stands after the append.
    want.version = testing::versionWithHash(std::string(want.fullPath()));
    EXPECT_EQ(*summary, want) << row.name << ": the version after the append";
    EXPECT_EQ(folder.read("data/2026/12-月報.md"), row.want) << row.name;
  }
}

TEST_F(StoreTest, AppendTwiceToANewReport) {
  ASSERT_TRUE(store.AppendToMonthly(2026, 12, "B", "txt"));
  // The second call passes md, but the txt report made by the first is the one extended.
  ASSERT_TRUE(store.AppendToMonthly(2026, 12, "C", "md"));
  EXPECT_EQ(names("2026"), Names{"12-月報.txt"});
  EXPECT_EQ(read("2026/12-月報.txt"), "B\nC");
}

TEST_F(StoreTest, AppendOfBlankTextFailsAndCreatesNothing) {
  for (const char* blank : {"", " \n\t", "\u3000\r\n"}) {
    auto summary = store.AppendToMonthly(2026, 12, blank, "txt");
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.error().message, "コピーするテキストが選択されていません");
  }
  // The text is not blank here, so the refusal comes from the month.
  auto invalid = store.AppendToMonthly(2026, 13, "x", "txt");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message, "不正な年月です: 2026-13");
  EXPECT_FALSE(tmp.exists("data"));
}

// A title that would make the file name longer than the file system takes is refused before
// anything moves; one that just fits is taken. 255 is the limit in bytes here and in UTF-16
// units on Windows, so ASCII titles mean the same on both.
TEST_F(StoreTest, ATitleTooLongForAFileNameIsRefusedBeforeTheRename) {
  const std::string refusal = "タイトルが長すぎるため、ファイル名を変更できません。タイトルを短くしてください";
  put("2026/1220.txt", "本文");
  // The fixed part 1220-.txt has 9 characters, which leaves 246 for the title. One more, as in
  // fits + "b", makes a name of 256 and must be refused.
  const std::string fits(255 - std::string("1220-.txt").size(), 'a');
  for (const std::string& title : {std::string(300, 'a'), fits + "b"}) {
    auto renamed = store.RenameDailyTitle(2026, 12, 20, title);
    ASSERT_FALSE(renamed) << title.size();
    EXPECT_EQ(renamed.error().message, refusal);
    // The file still exists after the refusal, so this opens it and supplies the path and version
    // that the checked rename takes.
    auto doc = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
    ASSERT_TRUE(doc);
    auto checked = store.RenameDailyTitleChecked(doc->fullPath(), doc->version, title);
    ASSERT_FALSE(checked) << title.size();
    EXPECT_EQ(checked.error().message, refusal);
    EXPECT_EQ(names("2026"), Names{"1220.txt"});
  }
  auto renamed = store.RenameDailyTitle(2026, 12, 20, fits);
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ(renamed->fileName(), "1220-" + fits + ".txt");
  EXPECT_EQ(read("2026/1220-" + fits + ".txt"), "本文");
}

}  // namespace
}  // namespace tomeliq
