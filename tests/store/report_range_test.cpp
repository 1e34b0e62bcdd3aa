// Reading a period's daily reports in one call: which files it takes, in which order, and what
// it refuses before reading anything.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "store_fixture.h"
#include "util/file_fault.h"

namespace tomeliq {
namespace {

using testing::StoreTest;

// "日報の本文" in code page 932.
const std::string kSjis = "\x93\xfa\x95\xf1\x82\xcc\x96\x7b\x95\xb6";

std::vector<std::string> keysOf(const std::vector<ReportDocument>& docs) {
  std::vector<std::string> keys;
  for (const ReportDocument& d : docs) keys.emplace_back(d.dateKey());
  return keys;
}

// The files just outside the period (1229 and 0103) show that both ends are exact, and 1230 and
// 0102 show that both are included. The monthly report, the conflict copy and the folder with a
// report-like name must all be passed over.
TEST_F(StoreTest, RangeAcrossYearsTakesEachDatesFirstFileOldestFirst) {
  put("2026/1229.txt", "before");
  put("2026/1230-定例.md", "# 30");
  put("2026/1231.txt", kSjis);
  put("2026/12-月報.txt", "monthly");
  put("2026/1231.txt.conflict-20261231-101010", "not a report");
  // This one comes first because "-" (0x2D) sorts before "." (0x2E), so the untitled 0101.txt is
  // the one dropped.
  put("2027/0101-休み.txt", "first of the two");
  put("2027/0101.txt", "second of the two");
  put("2027/0102.txt", "");
  put("2027/0103.txt", "after");
  tmp.mkdir("data/2027/0102-folder.txt");

  auto got = store.ReadReportRange({2026, 12, 30}, {2027, 1, 2});
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_EQ(keysOf(*got), (std::vector<std::string>{"2026-12-30", "2026-12-31", "2027-01-01", "2027-01-02"}));
  const auto& r = *got;
  EXPECT_EQ(r[0].fileName(), "1230-定例.md");
  EXPECT_EQ(r[0].title(), "定例");
  EXPECT_EQ(r[0].ext(), "md");
  EXPECT_EQ(r[0].content, "# 30");
  EXPECT_EQ(r[1].content, "日報の本文");
  EXPECT_EQ(r[1].encoding, "cp932");
  EXPECT_EQ(r[2].fileName(), "0101-休み.txt");
  EXPECT_EQ(r[2].content, "first of the two");
  EXPECT_EQ(r[3].content, "");
  for (const ReportDocument& d : r) {
    EXPECT_EQ(d.type(), "daily") << d.dateKey();
    EXPECT_TRUE(d.version.has_value()) << d.dateKey();
    EXPECT_FALSE(d.isCreated) << d.dateKey();
  }
}

TEST_F(StoreTest, RangeWithMissingYearFoldersReadsWhatThereIsAndCreatesNothing) {
  put("2026/0105.txt", "5 Jan");
  auto got = store.ReadReportRange({2025, 12, 1}, {2026, 1, 31});
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(keysOf(*got), std::vector<std::string>{"2026-01-05"});

  // A period that matches nothing is an empty list and not an error, and looking for its year
  // folder must not create it.
  got = store.ReadReportRange({2027, 3, 1}, {2027, 3, 31});
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_TRUE(got->empty());
  EXPECT_FALSE(tmp.exists("data/2027"));

  const ReportStore nowhere(tmp.at("no-such-folder"));
  got = nowhere.ReadReportRange({2026, 1, 1}, {2026, 1, 31});
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_TRUE(got->empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.at("no-such-folder")));
}

// Another program removes or renames a file between the listing and its read.
TEST_F(StoreTest, RangeFileGoneMidReadIsLeftOutOrFollowedToItsNewName) {
  put("2026/0105.txt", "5");
  put("2026/0106.txt", "6");
  put("2026/0107.txt", "7");
  const std::string removed = full("2026/0106.txt");
  const std::string renamed = full("2026/0107.txt");
  // The hook runs inside the open call, after the listing has already named the file, which is
  // what puts the change between the two steps. Returning 0 injects no error, so the open then
  // goes on and meets the changed folder.
  setFileFaultHook([&](FileCall call, std::string_view path) {
    if (call != FileCall::open) return 0;
    // The hook may see the same path again after the file has gone, so a failed removal or rename
    // is ignored.
    std::error_code ignored;
    if (path == removed) std::filesystem::remove(testing::TempFolder::fsPath(removed), ignored);
    if (path == renamed) {
      std::filesystem::rename(testing::TempFolder::fsPath(renamed), testing::TempFolder::fsPath(full("2026/0107-改名.txt")),
                              ignored);
    }
    return 0;
  });
  auto got = store.ReadReportRange({2026, 1, 1}, {2026, 1, 31});
  // The hook holds references to locals of this test, so it is cleared before an ASSERT can return
  // early.
  setFileFaultHook(nullptr);
  ASSERT_TRUE(got) << got.error().message;
  // The 6th is gone and is left out without an error, while the 7th is found again by its date
  // under the new name.
  ASSERT_EQ(keysOf(*got), (std::vector<std::string>{"2026-01-05", "2026-01-07"}));
  EXPECT_EQ((*got)[1].fileName(), "0107-改名.txt");
  EXPECT_EQ((*got)[1].content, "7");
}

TEST_F(StoreTest, RangeThatCannotBeReadIsTheFileSystemsError) {
  put("2026/0105.txt", "5");
  put("2026/0106.txt", "6");
  // Every call of the read failing in turn: the whole answer or an error, never a partial list.
  std::uint64_t calls = 0;
  {
    // With 0 as the call to fail, nothing fails and the object only counts, which gives the upper
    // bound for the loop below.
    ScopedFileFault counter(0, 0);
    ASSERT_TRUE(store.ReadReportRange({2026, 1, 1}, {2026, 1, 31}));
    calls = counter.calls();
  }
  ASSERT_GT(calls, 2u);
  int failures = 0;
  for (std::uint64_t n = 1; n <= calls; ++n) {
    ScopedFileFault fault(n, EIO);
    auto got = store.ReadReportRange({2026, 1, 1}, {2026, 1, 31});
    // A failed call need not fail the whole read, but a read that reports success must then hold
    // both dates.
    if (got) {
      EXPECT_EQ(keysOf(*got), (std::vector<std::string>{"2026-01-05", "2026-01-06"})) << "call " << n;
    } else {
      ++failures;
      EXPECT_TRUE(got.error().message.ends_with(": Input/output error")) << "call " << n << ": " << got.error().message;
    }
  }
  // Without this the loop would also pass if no injected error ever reached the caller.
  EXPECT_GT(failures, 0);

  // A file in place of the year folder must not be taken for a missing folder, which would give an
  // empty list.
  put("2027", "a file where the year folder should be");
  auto got = store.ReadReportRange({2027, 1, 1}, {2027, 1, 31});
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().message.find(full("2027")), std::string::npos) << got.error().message;
}

TEST_F(StoreTest, RangeRefusesBadPeriodsBeforeReadingAnything) {
  put("2026/0105.txt", "5");
  struct Row {
    DateParts from, to;
    const char* error;  // empty: accepted
  };
  // Days are counted with both ends. 2027-01-01 to 2028-01-01 is 365 + 1 = 366 and passes;
  // 2026-01-01 to 2027-01-02 is 365 + 2 = 367 and fails. 2027-12-31 to 2029-01-01 is 1 + 366 + 1 =
  // 368, as 2028 is a leap year. 1899-12-31 is a real day but lies below the accepted years.
  const Row rows[] = {
      {{2027, 1, 1}, {2028, 1, 1}, ""},  // 366 days counting both ends
      {{2028, 1, 1}, {2028, 12, 31}, ""},  // a leap year whole
      {{2026, 1, 5}, {2026, 1, 5}, ""},
      {{2026, 1, 1}, {2027, 1, 2}, "期間は最長 366 日です: 2026-01-01 〜 2027-01-02 は 367 日"},
      {{2027, 12, 31}, {2029, 1, 1}, "期間は最長 366 日です: 2027-12-31 〜 2029-01-01 は 368 日"},
      {{2026, 1, 6}, {2026, 1, 5}, "期間の始まりが終わりより後です: 2026-01-06 〜 2026-01-05"},
      {{2027, 1, 1}, {2026, 12, 31}, "期間の始まりが終わりより後です: 2027-01-01 〜 2026-12-31"},
      {{2026, 2, 29}, {2026, 3, 1}, "不正な日付です: 2026-02-29"},
      {{2026, 1, 1}, {2026, 13, 1}, "不正な日付です: 2026-13-01"},
      {{1899, 12, 31}, {1900, 1, 1}, "不正な日付です: 1899-12-31"},
  };
  for (const Row& r : rows) {
    // A new counter for each row, so the zero checked below belongs to this period alone.
    ScopedFileFault counter(0, 0);
    auto got = store.ReadReportRange(r.from, r.to);
    const std::string where = dailyDateKey(r.from.year, r.from.month, r.from.day) + " " +
                              dailyDateKey(r.to.year, r.to.month, r.to.day);
    // Accepted rows leave here, since they do read the disk and the zero-call check does not apply
    // to them.
    if (*r.error == '\0') {
      EXPECT_TRUE(got) << where << ": " << got.error().message;
      continue;
    }
    ASSERT_FALSE(got) << where;
    EXPECT_EQ(got.error().message, r.error) << where;
    EXPECT_TRUE(got.error().is(ErrorKind::invalidInput)) << where;
    EXPECT_EQ(counter.calls(), 0u) << where << ": a refused period touched the disk";
  }
}

}  // namespace
}  // namespace tomeliq
