#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "store_fixture.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;

// An autosave racing a title change must never write to the old name after the move, which
// would leave the report split over two files. Two stores over one folder stand for the old
// and the new store of a settings change, so the lock must be the process's, not the object's.
TEST_F(StoreTest, SavesAndRenamesOfOneReportNeverSplitIt) {
  put("2026/1220.txt", "start");
  const ReportStore other(store.dataDir());
  constexpr int kRounds = 300;
  std::string lastSaved;
  std::thread saver([&] {
    for (int i = 0; i < kRounds; ++i) {
      lastSaved = "save " + std::to_string(i);
      auto doc = store.SaveReport("daily", 2026, 12, 20, lastSaved, "", "txt");
      ASSERT_TRUE(doc) << doc.error().message;
      ASSERT_FALSE(doc->isCreated) << "the save recreated a report that was being renamed";
    }
  });
  std::thread renamer([&] {
    for (int i = 0; i < kRounds; ++i) {
      auto doc = other.RenameDailyTitle(2026, 12, 20, i % 2 == 0 ? "a" : "b");
      ASSERT_TRUE(doc) << doc.error().message;
    }
  });
  saver.join();
  renamer.join();
  const Names left = names("2026");
  ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
  EXPECT_EQ(read("2026/" + left[0]), lastSaved);
}

}  // namespace
}  // namespace tomeliq
