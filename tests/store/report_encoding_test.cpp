// Reports kept in their encoding: Shift_JIS (code page 932) files opened decoded and saved back
// in it, files of neither encoding shown read-only and never written. Real CP932 bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store_fixture.h"
#include "util/file_fault.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;

// "日報の本文 ～①ソ表" in code page 932; "ソ" and "表" end with the backslash's byte.
const std::string kSjis = "\x93\xfa\x95\xf1\x82\xcc\x96\x7b\x95\xb6\x20\x81\x60\x87\x40\x83\x5c\x95\x5c";
// The same text in UTF-8, which is what the store hands out and takes in, whatever the file's
// encoding.
const std::string kText = "日報の本文 ～①ソ表";
const std::string kSjisAppended = "\x92\xc7\x8b\x4c";  // 追記
// Byte 0x81 cannot start a UTF-8 character either, so both decodings fail on it.
const std::string kUnknown = "memo \x81\x0a end";   // a lead byte before a line feed: neither

// Empty for success, so one comparison checks both that a call failed and what it said.
std::string errorOf(const auto& result) { return result ? std::string() : result.error().message; }

// Takes one report through open, save, rename and format switch. The text stays UTF-8 towards the
// caller while the file keeps its code page 932 bytes.
TEST_F(StoreTest, ShiftJisReportOpensDecodedAndEverySaveWritesShiftJis) {
  put("2026/1220-定例.txt", kSjis);
  auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  ASSERT_TRUE(doc) << doc.error().message;
  EXPECT_EQ(doc->content, kText);
  EXPECT_EQ(doc->encoding, "cp932");
  EXPECT_FALSE(doc->readOnly);

  auto saved = store.SaveReport("daily", 2026, 12, 20, kText + "追記", "日報", "txt");
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->encoding, "cp932");
  EXPECT_EQ(saved->content, kText + "追記");
  // Compares raw bytes: the old ones followed by the four of 追記. A save in UTF-8 would read back
  // as the same text but fail here.
  EXPECT_EQ(read("2026/1220-定例.txt"), kSjis + kSjisAppended);

  auto renamed = store.RenameDailyTitle(2026, 12, 20, "改名");
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ(renamed->content, kText + "追記");
  EXPECT_EQ(renamed->encoding, "cp932");
  auto switched = store.ChangeReportExt("daily", 2026, 12, 20, "md");
  ASSERT_TRUE(switched) << switched.error().message;
  EXPECT_EQ(switched->content, kText + "追記");
  // Neither the rename nor the format switch may encode the file anew, so the bytes match those of
  // the save.
  EXPECT_EQ(read("2026/1220-改名.md"), kSjis + kSjisAppended);
}

// The message names the character and its code point, so the user can find it in a long text.
TEST_F(StoreTest, ShiftJisSaveOfACharacterItCannotHoldIsRefusedAndWritesNothing) {
  put("2026/1220.txt", kSjis);
  auto saved = store.SaveReport("daily", 2026, 12, 20, kText + "😀", "日報", "txt");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message,
            "このファイルは Shift_JIS (CP932) で保存されているため、Shift_JIS で表せない文字「😀」(U+1F600) "
            "を含む内容は保存できません");
  // The text has to be converted before the file is touched. Converting while writing could leave
  // a report cut off at the character.
  EXPECT_EQ(read("2026/1220.txt"), kSjis);
  EXPECT_EQ(names("2026"), Names{"1220.txt"});
}

TEST_F(StoreTest, ShiftJisMonthlyReportTakesAppendsInShiftJis) {
  put("2026/12-月報.txt", kSjis);
  ASSERT_TRUE(store.AppendToMonthly(2026, 12, "追記", "txt"));
  // The old text, one line feed and the new text, with the added part in the file's encoding. A
  // UTF-8 append would leave two encodings in one file.
  EXPECT_EQ(read("2026/12-月報.txt"), kSjis + "\n" + kSjisAppended);
  // The append is checked as a save is, and the refused call must not even leave its line feed
  // behind.
  auto refused = store.AppendToMonthly(2026, 12, "😀", "txt");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("「😀」(U+1F600)"), std::string::npos) << refused.error().message;
  EXPECT_EQ(read("2026/12-月報.txt"), kSjis + "\n" + kSjisAppended);
}

// Such a report can be looked at, but what is shown is no longer what is stored: writing it back
// would lose the bytes that could not be decoded.
TEST_F(StoreTest, ReportOfNeitherEncodingOpensReadOnlyAndIsNeverWritten) {
  put("2026/1220.txt", kUnknown);
  put("2026/12-月報.txt", kUnknown);
  auto doc = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  ASSERT_TRUE(doc) << doc.error().message;
  EXPECT_TRUE(doc->readOnly);
  EXPECT_EQ(doc->encoding, "unknown");
  // The lone lead byte becomes U+FFFD, here as its three UTF-8 bytes, and the line feed after it
  // survives instead of being taken as the second half of a character.
  EXPECT_EQ(doc->content, "memo \xEF\xBF\xBD\n end");

  // Open reports and appends alike are refused, and the message gives the file's name without its
  // folder.
  EXPECT_EQ(errorOf(store.SaveReport("daily", 2026, 12, 20, "x", "日報", "txt")),
            "文字コードを判別できないため、このファイルは読み取り専用です: 1220.txt");
  EXPECT_EQ(errorOf(store.SaveReport("monthly", 2026, 12, 0, "x", "日報", "txt")),
            "文字コードを判別できないため、このファイルは読み取り専用です: 12-月報.txt");
  EXPECT_EQ(errorOf(store.AppendToMonthly(2026, 12, "追記", "txt")),
            "文字コードを判別できないため、このファイルは読み取り専用です: 12-月報.txt");
  EXPECT_EQ(read("2026/1220.txt"), kUnknown);
  EXPECT_EQ(read("2026/12-月報.txt"), kUnknown);
}

// The encoding belongs to a file, not to the text: a carried-over text is decoded and starts its
// new file in UTF-8.
TEST_F(StoreTest, NewReportsAndTheCarryOverOfAShiftJisReportAreUtf8) {
  put("2026/1218-定例.txt", kSjis);
  auto copy = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  ASSERT_TRUE(copy) << copy.error().message;
  EXPECT_TRUE(copy->isCreated);
  EXPECT_EQ(copy->copiedFrom, "2026-12-18");
  EXPECT_EQ(copy->content, kText);
  EXPECT_EQ(copy->encoding, "utf-8");
  EXPECT_EQ(read("2026/1220-定例.txt"), kText);
  // The emoji cannot be held in Shift_JIS, so this save passes solely because the copy did not
  // inherit the source's encoding.
  auto saved = store.SaveReport("daily", 2026, 12, 20, "😀", "日報", "txt");
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(read("2026/1220-定例.txt"), "😀");

  auto monthly = store.OpenOrCreateMonthly(2026, 11, "txt");
  ASSERT_TRUE(monthly);
  EXPECT_EQ(monthly->encoding, "utf-8");

  // A latest earlier report of neither encoding lends its title, not its garbled text.
  put("2026/1221-雑記.txt", kUnknown);
  // 12-21 is now the latest report before 12-22, ahead of the readable one of 12-20. The new
  // report takes its title but starts empty, and copiedFrom stays empty as no text was copied.
  auto carried = store.OpenOrCreateDaily(2026, 12, 22, "日報", "txt");
  ASSERT_TRUE(carried) << carried.error().message;
  EXPECT_EQ(carried->title(), "雑記");
  EXPECT_EQ(carried->content, "");
  EXPECT_EQ(carried->copiedFrom, "");
  EXPECT_FALSE(carried->readOnly);
  EXPECT_EQ(read("2026/1221-雑記.txt"), kUnknown);
}

// The writes based on a version keep the encoding the same way.
TEST_F(StoreTest, CheckedWritesKeepShiftJisAndRefuseAReportOfNeitherEncoding) {
  put("2026/1220.txt", kSjis);
  put("2026/12-月報.txt", kSjis);
  auto daily = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  auto monthly = store.OpenOrCreateMonthly(2026, 12, "txt");
  ASSERT_TRUE(daily && monthly);
  auto saved = store.SaveReportChecked(daily->fullPath(), daily->version, kText + "追記");
  ASSERT_TRUE(saved) << saved.error().message;
  ASSERT_FALSE(saved->conflict);
  EXPECT_EQ(saved->record->encoding, "cp932");
  EXPECT_EQ(read("2026/1220.txt"), kSjis + kSjisAppended);
  // Based on the version just returned, so there is no conflict to report and the answer is the
  // encoding error.
  auto refused = store.SaveReportChecked(daily->fullPath(), saved->record->version, "😀");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("「😀」(U+1F600)"), std::string::npos) << refused.error().message;
  EXPECT_EQ(read("2026/1220.txt"), kSjis + kSjisAppended);

  auto appended = store.AppendToMonthlyChecked(2026, 12, monthly->fullPath(), monthly->version, "追記", "txt");
  ASSERT_TRUE(appended) << appended.error().message;
  EXPECT_EQ(read("2026/12-月報.txt"), kSjis + "\n" + kSjisAppended);

  put("2026/1221.txt", kUnknown);
  auto unknown = store.OpenOrCreateDaily(2026, 12, 21, "日報", "txt");
  ASSERT_TRUE(unknown);
  // The version is current here too; the unknown encoding alone is the reason for the refusal.
  EXPECT_EQ(errorOf(store.SaveReportChecked(unknown->fullPath(), unknown->version, "x")),
            "文字コードを判別できないため、このファイルは読み取り専用です: 1221.txt");
  EXPECT_EQ(read("2026/1221.txt"), kUnknown);
}

// A save looks at the old bytes' encoding only as far as needed: not at all while the file is
// as this process last wrote or read it, and in full once another program has changed it, so
// that a report turned Shift_JIS outside is still written back in Shift_JIS.
TEST_F(StoreTest, ASaveLooksAtTheOldBytesOnlyWhenTheFileChangedElsewhere) {
  put("2026/1220.txt", "最初");
  const std::string path = full("2026/1220.txt");
  // Runs one step and counts the read calls made on this report's path. Calls on other files do
  // not count.
  auto readsOfTheReport = [&](const std::function<void()>& step) {
    std::uint64_t reads = 0;
    // Returning 0 injects no fault, so the step runs as usual and is merely watched.
    setFileFaultHook([&](FileCall call, std::string_view at) {
      if (call == FileCall::read && at == path) ++reads;
      return 0;
    });
    step();
    // The hook refers to the local counter, so it has to be removed before this function returns.
    setFileFaultHook({});
    return reads;
  };
  // Opening first lets the store learn the file's state and encoding; the saves after it can then
  // do without the old bytes.
  ASSERT_TRUE(store.OpenOrCreateDaily(2026, 12, 20, "", "txt"));
  EXPECT_EQ(readsOfTheReport([&] { ASSERT_TRUE(store.SaveReport("daily", 2026, 12, 20, "一回目", "", "txt")); }), 0u)
      << "opened by us just now";
  EXPECT_EQ(readsOfTheReport([&] { ASSERT_TRUE(store.SaveReport("daily", 2026, 12, 20, "二回目", "", "txt")); }), 0u)
      << "written by us just now";

  put("2026/1220.txt", kSjis);  // another program, in Shift_JIS
  // How many reads it takes is left open, but there must be some: what the store remembers is
  // UTF-8, and relying on it would write the file in the wrong encoding.
  EXPECT_GT(readsOfTheReport([&] { ASSERT_TRUE(store.SaveReport("daily", 2026, 12, 20, kText, "", "txt")); }), 0u);
  EXPECT_EQ(read("2026/1220.txt"), kSjis) << "written back in the file's own encoding";
}

}  // namespace
}  // namespace tomeliq
