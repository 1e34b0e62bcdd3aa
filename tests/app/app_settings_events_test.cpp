// Settings changed by one page reach every page, and a font change never carries stale fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "config/config_file.h"

namespace tomeliq {
namespace {

TEST_F(AppTest, AFontChangeKeepsWhatAnotherPageChangedSince) {
  auto shell = std::make_shared<FakeShell>(std::optional<std::string>());
  app->startup(shell);
  // Another page moves the data folder; this page still holds the record it read before.
  ASSERT_TRUE(app->SaveConfig(AppConfig{home / "moved", "md", "定例", "Yu Gothic UI", 14}));
  // The call takes the font fields alone. The folder, extension and title come from the settings
  // in force, so a page holding an old record cannot put them back.
  const auto saved = app->SaveFontSettings("Noto Sans CJK JP", 20);
  ASSERT_TRUE(saved) << saved.error().message;
  const AppConfig want{home / "moved", "md", "定例", "Noto Sans CJK JP", 20};
  EXPECT_EQ(*saved, want);
  EXPECT_EQ(app->GetConfig(), want);
  EXPECT_EQ(loadConfigFrom(home.configFile()).config, want) << "the file holds the merged settings";

  // The size 99 comes back as `kMaxFontSize`, and the folder set by the other page survives a
  // second font change too.
  const auto clamped = app->SaveFontSettings("", 99);
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->FontSize, kMaxFontSize) << "normalised like any save";
  EXPECT_EQ(clamped->DataDir, home / "moved");

  // One event for `SaveConfig` and two for the font changes; `startup` itself posts none.
  ASSERT_EQ(shell->events.size(), 3u) << "one event per save";
  for (const auto& event : shell->events) EXPECT_EQ(event.name, "settings-changed");
  const auto last = nlohmann::json::parse(shell->events.back().dataJson);
  EXPECT_EQ(last["dataDir"], home / "moved");
  EXPECT_EQ(last["fontSize"], kMaxFontSize);
}

TEST_F(AppTest, AFontChangeThatCannotBeWrittenChangesNothingAndTellsNoPage) {
  auto shell = std::make_shared<FakeShell>(std::optional<std::string>());
  app->startup(shell);
  const AppConfig before = app->GetConfig();
  home.forgetFolders();
  // An empty settings path leaves the save nowhere to write. Both Apps share one shell, so the
  // empty event list at the end covers the failed save as well as both startups.
  App homeless("", before, desktop.services());
  homeless.startup(shell);
  EXPECT_FALSE(homeless.SaveFontSettings("Noto Sans CJK JP", 20));
  EXPECT_EQ(homeless.GetConfig(), before);
  EXPECT_TRUE(shell->events.empty());
}

}  // namespace
}  // namespace tomeliq
