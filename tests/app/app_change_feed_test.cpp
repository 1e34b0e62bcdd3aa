// Changes made on disk by another program reach the pages as events.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "config/config_file.h"
#include "store/report_json.h"
#include "util/file_version.h"
#include "util/json_text.h"

namespace tomeliq {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class ChangeFeedTest : public AppTest {
 protected:
  void SetUp() override {
    fs::create_directories(home / "data/2026");
    app->startup(shell);
  }

  // The data of the first event named `name` not seen yet, waiting up to five seconds.
  std::optional<json> next(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(shell->mutex());
        for (; seen_ < shell->events.size(); ++seen_) {
          if (shell->events[seen_].name == name) return json::parse(shell->events[seen_++].dataJson);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>(std::optional<std::string>());

 private:
  std::size_t seen_ = 0;
};

TEST_F(ChangeFeedTest, ReportFilesWrittenByAnotherProgramAreNamedWithTheirMonth) {
  writeText(home / "data/2026/.tomeliq-99-1.tmp", "a temporary file");
  writeText(home / "data/2026/1220-定例.txt.conflict-20261220-101500", "a conflict copy");
  writeText(home / "data/2026/notes.txt", "not a report");
  writeText(home / "data/2026/1220-定例.txt", "外から");
  const auto changed = next("reports-changed");
  ASSERT_TRUE(changed);
  EXPECT_EQ((*changed)["paths"], json::array({home / "data/2026/1220-定例.txt"})) << changed->dump();
  EXPECT_EQ((*changed)["months"], json::array({"2026-12"}));
  EXPECT_EQ((*changed)["everything"], false);
  const FileVersion written = fileVersionOf(home / "data/2026/1220-定例.txt").value().value();
  EXPECT_EQ((*changed)["versions"], json::array({json::parse(dumpJson(toJson(written)))})) << changed->dump();

  fs::rename(fsPath(home / "data/2026/1220-定例.txt"), fsPath(home / "data/2026/0105-外部変更.md"));
  const auto renamed = next("reports-changed");
  ASSERT_TRUE(renamed);
  EXPECT_EQ((*renamed)["months"], json::array({"2026-01", "2026-12"})) << renamed->dump();
  ASSERT_EQ((*renamed)["paths"].size(), 2u);
  // Each path with the file now there: none at the old name, the same file at the new one.
  const FileVersion moved = fileVersionOf(home / "data/2026/0105-外部変更.md").value().value();
  EXPECT_EQ(moved.fileId, written.fileId);
  for (std::size_t i = 0; i < 2; ++i) {
    const json& version = (*renamed)["versions"][i];
    if ((*renamed)["paths"][i] == home / "data/2026/0105-外部変更.md") {
      EXPECT_EQ(version, json::parse(dumpJson(toJson(moved)))) << renamed->dump();
    } else {
      EXPECT_TRUE(version.is_null()) << renamed->dump();
    }
  }
}

TEST_F(ChangeFeedTest, ANewYearFolderIsWatchedFromThenOn) {
  fs::create_directories(home / "data/2027");
  const auto year = next("reports-changed");
  ASSERT_TRUE(year);
  EXPECT_EQ((*year)["everything"], true);
  // Its event comes once the new folder is watched, so a write right after it is seen.
  writeText(home / "data/2027/01-月報.md", "新年");
  const auto inside = next("reports-changed");
  ASSERT_TRUE(inside);
  EXPECT_EQ((*inside)["paths"], json::array({home / "data/2027/01-月報.md"})) << inside->dump();
}

TEST_F(ChangeFeedTest, SettingsWrittenByAnotherProcessAreInForceHereToo) {
  ASSERT_TRUE(app->SaveConfig(settingsWith(home / "data")));
  ASSERT_TRUE(next("settings-changed")) << "this process's own save";
  // Another process: a second App on the same settings file.
  FakeDesktop otherDesktop;
  App other(home.configFile(), settingsWith(home / "data"), otherDesktop.services());
  ASSERT_TRUE(other.SaveConfig(AppConfig{home / "elsewhere", "md", "定例", "Meiryo", 20}));
  const auto applied = next("settings-changed");
  ASSERT_TRUE(applied);
  EXPECT_EQ((*applied)["dataDir"], home / "elsewhere");
  EXPECT_EQ(app->GetConfig().DataDir, home / "elsewhere");

  // The folder watched follows the settings.
  fs::create_directories(home / "elsewhere/2026");
  ASSERT_TRUE(next("reports-changed"));
  writeText(home / "elsewhere/2026/1230.txt", "新しいフォルダ");
  const auto there = next("reports-changed");
  ASSERT_TRUE(there);
  EXPECT_EQ((*there)["paths"], json::array({home / "elsewhere/2026/1230.txt"}));
}

// Another program may write settings naming a folder it has not made yet: this process makes
// it, as it does at start, so that its watch begins there at once.
TEST_F(ChangeFeedTest, SettingsNamingAFolderNotMadeYetAreWatchedThere) {
  ASSERT_TRUE(saveConfigTo(home.configFile(), settingsWith(home / "later")));
  ASSERT_TRUE(next("settings-changed"));
  EXPECT_TRUE(fs::is_directory(fsPath(home / "later")));
  fs::create_directories(fsPath(home / "later/2026"));
  ASSERT_TRUE(next("reports-changed")) << "the new data folder is not watched";
  writeText(home / "later/2026/1230.txt", "後から");
  const auto there = next("reports-changed");
  ASSERT_TRUE(there);
  EXPECT_EQ((*there)["paths"], json::array({home / "later/2026/1230.txt"}));
}

}  // namespace
}  // namespace tomeliq
