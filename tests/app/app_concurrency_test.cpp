#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "config/config_file.h"
#include "util/paths.h"

namespace tomeliq {
namespace {

// While settings A (folder a, format md) and B (folder b, format txt) replace each other, every
// new monthly report shows which pair its call saw: the store by its folder, the settings by
// its format. A call that mixed the two would put a .txt file in a or a .md file in b.
TEST_F(AppTest, CallsSeeTheOldPairOrTheNewPairNeverAMix) {
  const AppConfig a{home / "a", "md", "t", "f", 14};
  const AppConfig b{home / "b", "txt", "t", "f", 14};
  ASSERT_TRUE(app->SaveConfig(a).has_value());

  std::atomic<bool> stop{false};
  std::thread saver([&] {
    for (int i = 0; !stop.load(); ++i) {
      ASSERT_TRUE(app->SaveConfig(i % 2 == 0 ? b : a).has_value());
    }
  });

  constexpr int kReaders = 4;
  constexpr int kMonthsEach = 120;
  std::vector<std::thread> readers;
  std::atomic<int> mixed{0};
  std::atomic<int> failed{0};
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&, r] {
      for (int i = 0; i < kMonthsEach; ++i) {
        const std::int64_t year = 2000 + r * 20 + i / 12;  // a month no other call touches
        const auto doc = app->OpenOrCreateMonthly(year, i % 12 + 1);
        if (!doc) {
          ++failed;
          continue;
        }
        const bool inA = doc->fullPath().starts_with(a.DataDir + pathSeparator());
        if (inA != (doc->ext() == "md")) ++mixed;
        const AppConfig seen = app->GetConfig();
        if (seen != a && seen != b) ++mixed;
      }
    });
  }
  for (auto& t : readers) t.join();
  stop = true;
  saver.join();
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_EQ(failed.load(), 0);
}

// Saves racing each other: the file and the settings in force come from the same, last, call.
TEST_F(AppTest, ConcurrentSavesLeaveTheFileAndTheSettingsInForceAlike) {
  for (int round = 0; round < 20; ++round) {
    std::vector<std::thread> savers;
    for (int i = 0; i < 6; ++i) {
      savers.emplace_back([&, i] {
        ASSERT_TRUE(app->SaveConfig({home / ("d" + std::to_string(i)), "txt", "t", "f", 10 + i}).has_value());
      });
    }
    for (auto& t : savers) t.join();
    const LoadedConfig inFile = loadConfigFrom(home.configFile());
    ASSERT_TRUE(inFile.status.has_value());
    EXPECT_EQ(inFile.config, app->GetConfig()) << "round " << round;
  }
}

}  // namespace
}  // namespace tomeliq
