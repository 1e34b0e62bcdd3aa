// The data folder's lock within one process, on every platform.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "temp_folder.h"
#include "util/folder_lock.h"

namespace tomeliq {
namespace {

using namespace std::chrono_literals;

TEST(FolderLock, HasOneHolderAtATimeAndGoesWithItsObject) {
  testing::TempFolder dir;
  auto taken = FolderLock::acquire(dir.path(), 0ms);
  ASSERT_TRUE(taken) << taken.error().message;
  EXPECT_TRUE(taken->held());
  // Each take is its own holder, within one process too.
  auto second = FolderLock::acquire(dir.path(), 50ms);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "データフォルダは別のプログラムが使用中です: " + dir.path());
  FolderLock moved = std::move(*taken);
  EXPECT_FALSE(taken->held());
  EXPECT_TRUE(moved.held());
  moved = FolderLock();
  EXPECT_TRUE(FolderLock::acquire(dir.path(), 0ms));

  // A folder that is not there has nothing to guard, and is not made.
  auto missing = FolderLock::acquire(dir.at("missing"), 0ms);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->held());
  EXPECT_FALSE(dir.exists("missing"));
}

}  // namespace
}  // namespace tomeliq
