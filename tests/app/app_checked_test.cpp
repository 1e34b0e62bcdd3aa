// The checked writes through the bridge: versions decoded from the page's JSON, answers
// without the text, and folders that are no longer in force.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/bridge_dispatch.h"
#include "app_fixture.h"

namespace tomeliq {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Drives the bridge as the page does, by method name with the arguments as the text of one JSON
// array. A test picks `call` where the answer must be a success and `refusal` where it must be an
// error, so the kind of outcome is checked inside the helpers.
class CheckedCallTest : public AppTest {
 protected:
  // An unexpected error is recorded with its message but does not stop the test; the caller then
  // gets a null JSON value.
  json call(std::string_view method, const json& args) {
    auto got = dispatchCall(*app, method, args.dump());
    EXPECT_TRUE(got) << method << ": " << (got ? "" : got.error().message);
    return got ? json::parse(*got) : json();
  }
  // Gives back the error's text for the test to match, or an empty string after recording that the
  // call wrongly succeeded.
  std::string refusal(std::string_view method, const json& args) {
    auto got = dispatchCall(*app, method, args.dump());
    EXPECT_FALSE(got) << method;
    return got ? "" : got.error().message;
  }
};

TEST_F(CheckedCallTest, TheVersionTravelsBackAndForthAsThePageHoldsIt) {
  const json doc = call("OpenOrCreateDaily", json::array({"2026-12-20"}));
  ASSERT_TRUE(doc["version"].is_object());
  EXPECT_TRUE(doc["version"]["mtimeNs"].is_string());
  EXPECT_EQ(doc["version"]["hash"].get<std::string>().size(), 16u);
  const json saved = call("SaveReportChecked", json::array({doc["fullPath"], doc["version"], "本文"}));
  EXPECT_EQ(saved["conflict"], false);
  EXPECT_EQ(saved["record"]["content"], "") << "no echo of the text";
  EXPECT_NE(saved["record"]["version"], doc["version"]);
  EXPECT_EQ(readText(doc["fullPath"].get<std::string>()), "本文");

  // `doc["version"]` dates from before the first save, so it no longer matches the file. The
  // answer is still a success, with `conflict` set and, unlike after a good save, the text now in
  // the file, so the page has both sides.
  const json stale = call("SaveReportChecked", json::array({doc["fullPath"], doc["version"], "古い"}));
  EXPECT_EQ(stale["conflict"], true);
  EXPECT_EQ(stale["record"]["content"], "本文");
  EXPECT_EQ(stale["record"]["version"], saved["record"]["version"]);

  const json reread = call("ReadReport", json::array({doc["fullPath"]}));
  EXPECT_EQ(reread["version"], saved["record"]["version"]);
  // A report that has gone is answered with null and not with an error, since `call` expects a
  // success.
  fs::remove(fsPath(doc["fullPath"].get<std::string>()));
  EXPECT_TRUE(call("ReadReport", json::array({doc["fullPath"]})).is_null());
}

TEST_F(CheckedCallTest, AVersionThatIsNotOneIsRefusedByName) {
  const json doc = call("OpenOrCreateDaily", json::array({"2026-12-20"}));
  // Each row departs from a well-formed version in one respect, such as a negative size, a missing
  // `fileId` or a hash with letters outside the hexadecimal digits. The last row is a bare string
  // where an object belongs.
  const json bad[] = {
      json::object({{"mtimeNs", 1}, {"size", 1}, {"fileId", "1"}}),         // a number, not its text
      json::object({{"mtimeNs", "1x"}, {"size", 1}, {"fileId", "1"}}),
      json::object({{"mtimeNs", "1"}, {"size", -1}, {"fileId", "1"}}),
      json::object({{"mtimeNs", "1"}, {"size", 1}}),
      json::object({{"mtimeNs", "1"}, {"size", 1}, {"fileId", "1"}, {"hash", "abc"}}),  // not 16 digits
      json::object({{"mtimeNs", "1"}, {"size", 1}, {"fileId", "1"}, {"hash", 12}}),
      json::object({{"mtimeNs", "1"}, {"size", 1}, {"fileId", "1"}, {"hash", "00000000000000zz"}}),
      "1767052800123456789",
  };
  for (const json& v : bad) {
    const std::string message = refusal("SaveReportChecked", json::array({doc["fullPath"], v, "x"}));
    EXPECT_NE(message.find("argument 2 (version) must be a file version"), std::string::npos) << v << ": " << message;
  }
  // The report is still as empty as when it was created, so none of the refused calls wrote its
  // "x".
  EXPECT_EQ(readText(doc["fullPath"].get<std::string>()), "");
}

// After a change of folder, the page's pending edits still go to the report it was editing,
// in the old folder, and never to the same date's report in the new one.
TEST_F(CheckedCallTest, EditsOfTheFolderBeforeGoThereAndNowhereElse) {
  const json old = call("OpenOrCreateDaily", json::array({"2026-12-30"}));
  fs::create_directories(home / "new/2026");
  // The new folder already has a report for 12-30. A save that looked the report up by date in the
  // folder in force would overwrite these 100 characters.
  writeText(home / "new/2026/1230-直前に変更.txt", std::string(100, 'x'));
  ASSERT_TRUE(app->SaveConfig(settingsWith(home / "new")));

  const json saved = call("SaveReportChecked", json::array({old["fullPath"], old["version"], "古いフォルダへ"}));
  EXPECT_EQ(saved["conflict"], false);
  EXPECT_EQ(readText(old["fullPath"].get<std::string>()), "古いフォルダへ");
  EXPECT_EQ(readText(home / "new/2026/1230-直前に変更.txt"), std::string(100, 'x'));

  writeText(home / "elsewhere/2026/1230.txt", "どこか");
  const std::string other = home / "elsewhere/2026/1230.txt";
  // With null in the version's place the refusal is still about the folder, so a path outside the
  // known folders is turned down whatever the version.
  EXPECT_EQ(refusal("SaveReportChecked", json::array({other, nullptr, "x"})),
            "保存先フォルダのレポートではありません: " + other);
  EXPECT_EQ(readText(other), "どこか");
}

}  // namespace
}  // namespace tomeliq
