// The store's changes on a report with the read-only attribute, and on a hard-linked one.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store_fixture.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;

// Gives an empty string on success, so a change that unexpectedly goes through shows as a mismatch
// with the expected message and error() is not called on a result that holds a value.
std::string errorOf(const auto& result) { return result ? std::string() : result.error().message; }

TEST_F(StoreTest, ReadOnlyReportsAreRefusedOnEveryChangeOnWindows) {
  put("2026/1220-定例.txt", "日報の本文");
  put("2026/12-月報.txt", "月報の本文");
  for (const char* rel : {"2026/1220-定例.txt", "2026/12-月報.txt"}) {
    ASSERT_TRUE(SetFileAttributesW(toWide(full(rel)).c_str(), FILE_ATTRIBUTE_READONLY));
  }
  const std::string denied = ": " + windowsErrorText(ERROR_ACCESS_DENIED);
  const std::string daily = "open " + full("2026/1220-定例.txt") + denied;
  const std::string monthly = "open " + full("2026/12-月報.txt") + denied;
  EXPECT_EQ(errorOf(store.SaveReport("daily", 2026, 12, 20, "new", "日報", "txt")), daily);
  EXPECT_EQ(errorOf(store.RenameDailyTitle(2026, 12, 20, "別名")), daily);
  EXPECT_EQ(errorOf(store.ChangeReportExt("daily", 2026, 12, 20, "md")), daily);
  // Monthly calls pass day 0, and the expected path keeps the fixed 月報 name although the title
  // argument says 日報.
  EXPECT_EQ(errorOf(store.SaveReport("monthly", 2026, 12, 0, "new", "日報", "txt")), monthly);
  EXPECT_EQ(errorOf(store.ChangeReportExt("monthly", 2026, 12, 0, "md")), monthly);
  EXPECT_EQ(errorOf(store.AppendToMonthly(2026, 12, "追記", "txt")), monthly);
  // In byte order '-' (0x2D) comes before '2' (0x32), so the monthly name stands first.
  EXPECT_EQ(names("2026"), (Names{"12-月報.txt", "1220-定例.txt"}));
  EXPECT_EQ(read("2026/1220-定例.txt"), "日報の本文");
  EXPECT_EQ(read("2026/12-月報.txt"), "月報の本文");
  // Windows will not delete a file while it is read-only, so the attribute is cleared before the
  // test ends.
  for (const char* rel : {"2026/1220-定例.txt", "2026/12-月報.txt"}) {
    SetFileAttributesW(toWide(full(rel)).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(StoreTest, HardLinkedReportKeepsItsLinksOnWindows) {
  put("2026/1220.txt", "old");
  tmp.mkdir("backup");
  // CreateHardLinkW takes the new name first and the existing file second.
  ASSERT_TRUE(CreateHardLinkW(toWide(tmp.at("backup/1220.txt")).c_str(), toWide(full("2026/1220.txt")).c_str(), nullptr));
  ASSERT_TRUE(store.SaveReport("daily", 2026, 12, 20, "new", "", "txt"));
  // Writing a new file and renaming it over the report would leave "old" behind this second name.
  EXPECT_EQ(tmp.read("backup/1220.txt"), "new");
  EXPECT_EQ(names("2026"), Names{"1220.txt"});
}

}  // namespace
}  // namespace tomeliq
