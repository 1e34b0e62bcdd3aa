// Each store failure carries the kind a caller acts on, beside the text the user reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "store/report_dates.h"
#include "store_fixture.h"
#include "util/file_fault.h"

namespace tomeliq {
namespace {

using testing::StoreTest;

// An unexpected success becomes an error with a text of its own, so a row that checks its text
// fails with a readable message instead of asking a successful result for its error.
Error errorOf(const auto& result) { return result ? Error{"(no error)"} : result.error(); }

// The rows run in order over one folder, so each refused operation must leave the files as they
// were. For example, the recreate row expects 1220-a.txt to be still there after the refused
// rename of that file.
TEST_F(StoreTest, EveryFailureHasItsKind) {
  put("2026/1220-a.txt", "A");
  put("2026/1220-b.txt", "B");
  // 0x81 cannot start a UTF-8 character, and as a Shift_JIS lead byte it cannot be followed by
  // 0x0A.
  put("2026/1221.txt", "memo \x81\x0a end");  // neither UTF-8 nor Shift_JIS
  put("2026/1222.txt", "kept");
  std::filesystem::permissions(full("2026/1222.txt"), std::filesystem::perms::owner_write |
                                                          std::filesystem::perms::group_write |
                                                          std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  // Each operation is wrapped in a function so that it runs in the loop and not while the table is
  // built. In the recreate row the name 1220-c.txt itself is free; the date is what is taken, so
  // the message names the file that already holds it.
  const struct {
    const char* what;
    std::function<Error()> run;
    std::string text;  // empty: only the kind is checked (the system's own text)
    ErrorKind kind;
  } rows[] = {
      {"rename without a file", [&] { return errorOf(store.RenameDailyTitle(2026, 11, 3, "x")); },
       "対象の日報ファイルが見つかりません", ErrorKind::notFound},
      {"format without a file", [&] { return errorOf(store.ChangeReportExt("monthly", 2026, 11, 0, "md")); },
       "対象のファイルが見つかりません", ErrorKind::notFound},
      {"rename onto a taken name", [&] { return errorOf(store.RenameDailyTitle(2026, 12, 20, "b")); },
       "同名のファイルが既に存在します: 1220-b.txt", ErrorKind::nameTaken},
      {"recreate over a report", [&] { return errorOf(store.RecreateReport("2026/1220-c.txt", "C")); },
       "同名のファイルが既に存在します: 1220-a.txt", ErrorKind::nameTaken},
      {"no such date", [&] { return errorOf(store.OpenOrCreateDaily(2026, 2, 30, "日報", "txt")); },
       "不正な日付です: 2026-02-30", ErrorKind::invalidInput},
      {"no such month", [&] { return errorOf(store.OpenOrCreateMonthly(2026, 13, "txt")); },
       "不正な年月です: 2026-13", ErrorKind::invalidInput},
      {"listing of no month", [&] { return errorOf(store.ListMonth(2026, 0)); }, "不正な年月です: 2026-00",
       ErrorKind::invalidInput},
      {"malformed date key", [&] { return errorOf(parseDateKey("2026-1-05")); },
       "日付の形式が正しくありません (2026-1-05): YYYY-MM-DD の形ではありません", ErrorKind::invalidInput},
      {"empty selection", [&] { return errorOf(store.AppendToMonthly(2026, 12, " \u3000", "txt")); },
       "コピーするテキストが選択されていません", ErrorKind::invalidInput},
      {"path outside the folder", [&] { return errorOf(store.SaveReportChecked("/elsewhere/1220.txt", {}, "x")); },
       "保存先フォルダのレポートではありません: /elsewhere/1220.txt", ErrorKind::invalidInput},
      {"not a report's name", [&] { return errorOf(store.RecreateReport("2026/notes.txt", "x")); },
       "レポートの名前ではありません: 2026/notes.txt", ErrorKind::invalidInput},
      {"unknown encoding", [&] { return errorOf(store.SaveReport("daily", 2026, 12, 21, "x", "日報", "txt")); },
       "文字コードを判別できないため、このファイルは読み取り専用です: 1221.txt", ErrorKind::readOnly},
      {"file without write permission",
       [&] { return errorOf(store.SaveReport("daily", 2026, 12, 22, "x", "日報", "txt")); }, "",
       ErrorKind::readOnly},
      {"failing device", [&] {
         // The fault lives only inside this function, so it is lifted once the error has been
         // built and cannot reach the checks that follow.
         ScopedFileFault fault(1, EIO);
         return errorOf(store.OpenOrCreateDaily(2026, 12, 24, "日報", "txt"));
       }, "", ErrorKind::io},
  };
  for (const auto& row : rows) {
    const Error got = row.run();
    if (!row.text.empty()) {
      EXPECT_EQ(got.message, row.text) << row.what;
    }
    // Checked for each row, including those without a text, where the wording is the system's and
    // only the kind can be relied on.
    EXPECT_EQ(got.kind, row.kind) << row.what << ": " << got.message;
  }
  // The refused save must also have left the write-protected file's text alone.
  EXPECT_EQ(read("2026/1222.txt"), "kept");
}

}  // namespace
}  // namespace tomeliq
