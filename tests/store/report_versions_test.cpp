// Every record of a file the page receives carries the version of the bytes it describes.
#include <gtest/gtest.h>

#include "store_fixture.h"
#include "util/file_version.h"

namespace tomeliq {
namespace {

using testing::StoreTest;

// The expected version is read from the file after the operation, independently of the record the
// store returned.
std::optional<FileVersion> onDisk(const std::string& path) { return testing::versionWithHash(path); }

// Runs one report through creation, reopening, saving, renaming and a format change, then a
// monthly report through creation and appending. Each step works on the file the previous one
// left, so the order matters.
TEST_F(StoreTest, EveryDocumentCarriesTheVersionOnDisk) {
  // Gives the new report of the 20th a text to carry over, so its version has to describe that
  // text and not an empty file.
  put("2026/1219-前日.txt", "昨日");
  auto created = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  ASSERT_TRUE(created) << created.error().message;
  ASSERT_TRUE(created->version);
  EXPECT_EQ(created->version, onDisk(std::string(created->fullPath()))) << "created with carried-over text";

  auto opened = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->version, created->version) << "opening again sees the same file";

  auto saved = store.SaveReport("daily", 2026, 12, 20, "今日の本文", "日報", "txt");
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->version, created->version);
  EXPECT_EQ(saved->version, onDisk(std::string(saved->fullPath())));

  auto renamed = store.RenameDailyTitle(2026, 12, 20, "定例");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->version, onDisk(std::string(renamed->fullPath())));
  // The same file id before and after means the file was moved, not copied to a new one and
  // deleted.
  EXPECT_EQ(renamed->version->fileId, saved->version->fileId) << "a rename keeps the file";

  auto switched = store.ChangeReportExt("daily", 2026, 12, 20, "md");
  ASSERT_TRUE(switched);
  EXPECT_EQ(switched->version, onDisk(std::string(switched->fullPath())));

  auto monthly = store.OpenOrCreateMonthly(2026, 12, "txt");
  ASSERT_TRUE(monthly);
  EXPECT_EQ(monthly->version, onDisk(std::string(monthly->fullPath())));
  auto appended = store.AppendToMonthly(2026, 12, "追記", "txt");
  ASSERT_TRUE(appended);
  EXPECT_NE(appended->version, monthly->version);
  EXPECT_EQ(appended->version, onDisk(std::string(appended->fullPath())));
}

TEST_F(StoreTest, ADocumentSeesTheVersionOfAnOutsideWrite) {
  put("2026/1220.txt", "first");
  auto before = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
  ASSERT_TRUE(before);
  // This write does not go through the store, so a version remembered from the first opening would
  // be out of date; both content and version must come from a new read.
  put("2026/1220.txt", "written by another program");
  auto after = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->content, "written by another program");
  EXPECT_NE(after->version, before->version);
  EXPECT_EQ(after->version, onDisk(std::string(after->fullPath())));
}

}  // namespace
}  // namespace tomeliq
