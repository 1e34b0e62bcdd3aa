/*
 * Checks the layer that runs an app method from its name and a JSON array of arguments, and
 * answers with JSON text or an error. The tests send their text through dispatchCall to an app, so
 * decoding, the method and encoding are seen as one path. Errors come from two places: the
 * dispatcher refuses a call before the method runs, or the method runs and its own message comes
 * back unchanged. The last test ties the list of bound names to what dispatchCall accepts.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/bridge_dispatch.h"
#include "app_fixture.h"

namespace tomeliq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class DispatchTest : public AppTest {
 protected:
  Result<std::string> call(std::string_view method, std::string_view args) { return dispatchCall(*app, method, args); }
};

// The rows break the rules of decoding, and the fragments in the message must tell what was wrong.
// Method names match by exact case, and the arguments must be one JSON array with nothing after
// it. Whole numbers must be written without a fraction or exponent, so 2026.0 and 2e3 are refused
// although their values are whole, and they must fit 64 bits: 9223372036854775808 is one above the
// largest.
TEST_F(DispatchTest, RefusesCallsItCannotDecode) {
  struct Row {
    const char* method;
    const char* args;
    std::vector<std::string> inMessage;  // all of these appear in the error
  };
  const Row rows[] = {
      {"Nope", "[]", {"Nope", "no such method"}},
      {"getConfig", "[]", {"getConfig", "no such method"}},
      {"GetConfig", "", {"GetConfig", "JSON array"}},
      {"GetConfig", "{}", {"GetConfig", "JSON array"}},
      {"GetConfig", "null", {"GetConfig", "JSON array"}},
      {"GetConfig", "[1", {"GetConfig", "JSON array"}},
      {"GetConfig", "[] []", {"GetConfig", "JSON array"}},
      {"GetConfig", "[1]", {"GetConfig", "expected 0 arguments", "got 1"}},
      {"OpenOrCreateMonthly", "[2026]", {"OpenOrCreateMonthly", "expected 2 arguments (year, month)", "got 1"}},
      {"SaveReport", "[\"daily\", 2026, 12, 20, \"x\", 1]", {"SaveReport", "expected 5", "got 6"}},
      {"OpenOrCreateMonthly", "[2026, 14.5]", {"OpenOrCreateMonthly", "argument 2 (month)", "whole number"}},
      {"OpenOrCreateMonthly", "[2026.0, 12]", {"argument 1 (year)", "fraction or an exponent"}},
      {"OpenOrCreateMonthly", "[2e3, 12]", {"argument 1 (year)"}},
      {"OpenOrCreateMonthly", "[\"2026\", 12]", {"argument 1 (year)", "a string"}},
      {"OpenOrCreateMonthly", "[true, 12]", {"argument 1 (year)", "a boolean"}},
      {"OpenOrCreateMonthly", "[[2026], 12]", {"argument 1 (year)", "an array"}},
      {"OpenOrCreateMonthly", "[{}, 12]", {"argument 1 (year)", "an object"}},
      {"OpenOrCreateMonthly", "[9223372036854775808, 12]", {"argument 1 (year)", "64-bit"}},
      {"OpenOrCreateMonthly", "[-9223372036854775809, 12]", {"argument 1 (year)"}},
      {"OpenOrCreateDaily", "[20261220]", {"OpenOrCreateDaily", "argument 1 (dateKey)", "must be a string", "a number"}},
      {"SaveReport", "[\"daily\", 2026, 12, 20, 5]", {"SaveReport", "argument 5 (content)", "string"}},
      {"AppendToMonthly", "[2026, 12, false]", {"AppendToMonthly", "argument 3 (text)"}},
      {"SearchReports", "[\"a\", \"10\"]", {"SearchReports", "argument 2 (limit)"}},
      {"SaveConfig", "[[]]", {"SaveConfig", "argument 1 (settings)", "object"}},
      {"SaveConfig", "[{\"fontSize\": \"14\"}]", {"SaveConfig", "argument 1 (settings)", "fontSize"}},
      {"SaveConfig", "[{\"fontSize\": 14.0}]", {"SaveConfig", "fontSize"}},
      {"SaveConfig", "[{\"DATADIR\": 3}]", {"SaveConfig", "dataDir"}},
      {"SaveConfig", "[\"{}\"]", {"SaveConfig", "argument 1 (settings)"}},
  };
  // Kept to show at the end that the refused SaveConfig rows changed nothing in memory either.
  const AppConfig before = app->GetConfig();
  for (const Row& r : rows) {
    const auto got = call(r.method, r.args);
    ASSERT_FALSE(got.has_value()) << r.method << " " << r.args << " gave " << *got;
    for (const std::string& part : r.inMessage) {
      EXPECT_NE(got.error().message.find(part), std::string::npos)
          << r.method << " " << r.args << ": \"" << got.error().message << "\" lacks \"" << part << "\"";
    }
    EXPECT_TRUE(got.error().is(ErrorKind::invalidInput)) << r.method << " " << r.args;
  }
  // None of the methods ran: nothing was created or saved.
  EXPECT_FALSE(fs::exists(home / "data"));
  EXPECT_FALSE(fs::exists(home.configFile()));
  EXPECT_EQ(app->GetConfig(), before);
}

TEST_F(DispatchTest, DecodesArgumentsAndEncodesResults) {
  struct Row {
    const char* method;
    const char* args;
    std::function<void(const json&)> check;
  };
  const std::string data = home / "data";
  // The rows share one app and run in order, building on files left by earlier ones. The daily
  // report of 20 December is created, filled by SaveReport, found by SearchReports, renamed to
  // 1220-定例.txt and then changed to 1220-定例.md, which ListMonth expects. Day 21 is saved after the
  // list rows because they count exactly one daily report, and SaveConfig comes last because it
  // moves the data folder to the default one.
  const Row rows[] = {
      {"GetConfig", "[]",
       [&](const json& j) {
         EXPECT_EQ(j, (json{{"dataDir", data},
                            {"defaultExt", "txt"},
                            {"defaultTitle", "日報"},
                            {"fontFamily", "Yu Gothic UI"},
                            {"fontSize", 14}}));
       }},
      {"GetConfig", " [ ] ", [](const json& j) { EXPECT_TRUE(j.is_object()); }},
      {"GetSystemFonts", "[]", [](const json& j) { EXPECT_EQ(j, json::parse(R"(["Yu Gothic UI","Noto Sans CJK JP"])")); }},
      {"GetTodayDate", "[]",
       [](const json& j) {
         ASSERT_TRUE(j.is_string());
         // The value depends on the day of the run, so only the length of a YYYY-MM-DD key is
         // checked.
         EXPECT_EQ(j.get<std::string>().size(), 10u);
       }},
      {"OpenDataDir", "[]", [](const json& j) { EXPECT_TRUE(j.is_null()); }},
      {"SelectDataDir", "[]", [&](const json& j) { EXPECT_EQ(j, data); }},
      {"OpenOrCreateMonthly", "[2026, 12]",
       [&](const json& j) {
         EXPECT_EQ(j["fileName"], "12-月報.txt");
         EXPECT_EQ(j["day"], 0);
         EXPECT_EQ(j["isCreated"], true);
         EXPECT_EQ(j["fullPath"], home / "data/2026/12-月報.txt");
       }},
      {"AppendToMonthly", "[2026, 12, \"抜粋\"]",
       [](const json& j) {
         EXPECT_EQ(j["fileName"], "12-月報.txt");
         // contains is needed here: operator[] on a const json requires the key to be present.
         EXPECT_FALSE(j.contains("content")) << "a summary, not a document";
       }},
      {"OpenOrCreateDaily", "[\" 2026-12-20 \"]",
       [](const json& j) {
         EXPECT_EQ(j["dateKey"], "2026-12-20");
         EXPECT_EQ(j["title"], "日報");
         EXPECT_EQ(j["copiedFrom"], "");
       }},
      {"SaveReport", "[\"daily\", 2026, 12, 20, \"本文\\n<b>\"]",
       [](const json& j) {
         // The C++ literal passes a backslash and an n, which JSON decoding turns into a line
         // break, so the report has two lines.
         EXPECT_EQ(j["content"], "本文\n<b>");
         // The previous row already created this report, so saving only replaces its content.
         EXPECT_EQ(j["isCreated"], false);
       }},
      {"SearchReports", "[\"本文\", 10]",
       [](const json& j) {
         EXPECT_EQ(j["total"], 1);
         EXPECT_EQ(j["reports"], 1);
         ASSERT_EQ(j["hits"].size(), 1u);
         EXPECT_EQ(j["hits"][0]["report"]["dateKey"], "2026-12-20");
         // Lines count from 1, and the hit carries its own line without the report's second one.
         EXPECT_EQ(j["hits"][0]["line"], 1);
         EXPECT_EQ(j["hits"][0]["text"], "本文");
         // Positions count characters, not bytes: 本文 is two characters but six bytes in UTF-8.
         EXPECT_EQ(j["hits"][0]["matches"], json::parse("[[0, 2]]"));
       }},
      {"RenameDailyTitle", "[2026, 12, 20, \"定例\"]", [](const json& j) { EXPECT_EQ(j["fileName"], "1220-定例.txt"); }},
      {"ChangeReportExt", "[\"daily\", 2026, 12, 20, \".MD\"]",
       [](const json& j) {
         // The new extension may have a leading dot and capitals; .MD becomes md.
         EXPECT_EQ(j["fileName"], "1220-定例.md");
         EXPECT_EQ(j["content"], "本文\n<b>");
       }},
      {"ListMonths", "[]",
       [](const json& j) {
         ASSERT_TRUE(j.is_array());
         bool sawDecember = false;
         for (const json& g : j) {
           // Other months may be listed and are passed over; the flag makes a missing December
           // fail instead of passing unchecked.
           if (g["key"] != "2026-12") continue;
           sawDecember = true;
           EXPECT_EQ(g["hasMonthly"], true);
           EXPECT_EQ(g["dailyReports"].size(), 1u);
         }
         EXPECT_TRUE(sawDecember);
       }},
      {"ListMonth", "[2026, 12]",
       [](const json& j) {
         EXPECT_EQ(j["key"], "2026-12");
         EXPECT_EQ(j["dailyReports"].size(), 1u);
         EXPECT_EQ(j["dailyReports"][0]["fileName"], "1220-定例.md");
         EXPECT_TRUE(j["dailyReports"][0]["version"].is_object());
       }},
      {"ListMonthOutline", "[]",
       [](const json& j) {
         ASSERT_TRUE(j.is_array());
         bool sawDecember = false;
         for (const json& y : j) {
           for (const json& m : y["months"]) {
             if (m["key"] != "2026-12") continue;
             sawDecember = true;
             EXPECT_EQ(y["year"], 2026);
             EXPECT_EQ(m["hasMonthly"], true);
             // The outline gives bare day numbers where ListMonth gives report records.
             EXPECT_EQ(m["days"], json::array({20}));
           }
         }
         EXPECT_TRUE(sawDecember);
       }},
      // Null gives the empty value of the parameter's type; the store then judges it.
      {"SaveReport", "[null, 2026, 12, 21, null]",
       [](const json& j) {
         EXPECT_EQ(j["type"], "daily");
         EXPECT_EQ(j["content"], "");
       }},
      {"SaveConfig", "[{\"FONTSIZE\": 20, \"defaultExt\": \"md\", \"unknown\": [1]}]",
       [&](const json& j) {
         // Absent keys arrive empty: the default folder, the empty title, the default font.
         EXPECT_EQ(j, (json{{"dataDir", home.defaultDataDir()},
                            {"defaultExt", "md"},
                            {"defaultTitle", ""},
                            {"fontFamily", "Yu Gothic UI"},
                            {"fontSize", 20}}));
       }},
      {"SaveConfig", "[null]", [](const json& j) { EXPECT_EQ(j["fontSize"], 14); }},
  };
  for (const Row& r : rows) {
    // Names the row in failures raised inside the check lambdas, which do not know it.
    SCOPED_TRACE(std::string(r.method) + " " + r.args);
    const auto got = call(r.method, r.args);
    // Leaves the test at the first failed call, since later rows need its files. An ASSERT inside
    // a check leaves only that lambda, and the following rows still run.
    ASSERT_TRUE(got.has_value()) << got.error().message;
    r.check(json::parse(*got));
  }
}

// These calls decode, so the refusals come from the methods themselves. The whole message is
// compared because the dispatcher may add nothing to it.
TEST_F(DispatchTest, MethodErrorsPassThroughUnchanged) {
  struct Row {
    const char* method;
    const char* args;
    const char* message;
  };
  // Nothing has been created here, so the rename and the extension change find no file. A text of
  // a blank, a line break and an ideographic space counts as empty. Two nulls decode to year 0 and
  // month 0, printed as 0000-00, and 1899-12-31 is well formed but still refused.
  const Row rows[] = {
      {"RenameDailyTitle", "[2026, 12, 20, \"x\"]", "対象の日報ファイルが見つかりません"},
      {"ChangeReportExt", "[\"monthly\", 2026, 12, 0, \"md\"]", "対象のファイルが見つかりません"},
      {"AppendToMonthly", "[2026, 12, \" \\n\\u3000\"]", "コピーするテキストが選択されていません"},
      {"OpenOrCreateMonthly", "[null, null]", "不正な年月です: 0000-00"},
      {"OpenOrCreateDaily", "[\"1899-12-31\"]", "不正な日付です: 1899-12-31"},
  };
  for (const Row& r : rows) {
    const auto got = call(r.method, r.args);
    ASSERT_FALSE(got.has_value()) << r.method << " " << r.args;
    EXPECT_EQ(got.error().message, r.message) << r.method << " " << r.args;
  }
  const auto badKey = call("OpenOrCreateDaily", "[\"2026-1-05\"]");
  ASSERT_FALSE(badKey.has_value());
  EXPECT_TRUE(badKey.error().message.starts_with("日付の形式が正しくありません (2026-1-05): ")) << badKey.error().message;
}

TEST_F(DispatchTest, SelectDataDirCancelledAfterStartupGivesTheEmptyText) {
  app->startup(std::make_shared<FakeShell>(std::optional<std::string>()));
  // Cancelling is a success whose value is the empty string, encoded as two quote characters; an
  // error would not compare equal.
  EXPECT_EQ(call("SelectDataDir", "[]"), "\"\"");
}

TEST_F(DispatchTest, OpenDataDirFailureRejectsWithItsText) {
  desktop.openResult = std::unexpected(Error{"cannot start the file manager"});
  const auto got = call("OpenDataDir", "[]");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "cannot start the file manager");
}

TEST_F(DispatchTest, TheDataFolderStateIsAnsweredAndMade) {
  const json before = json::parse(call("GetDataDirState", "[]").value());
  EXPECT_EQ(before, (json{{"dataDir", home / "data"}, {"exists", false}}));
  const json made = json::parse(call("CreateDataDir", "[]").value());
  EXPECT_EQ(made, (json{{"dataDir", home / "data"}, {"exists", true}}));
  // Looks at the disk as well, so the answer alone cannot satisfy the test.
  EXPECT_TRUE(fs::is_directory(fsPath(home / "data")));
}

TEST_F(DispatchTest, ResultsWithInvalidUtf8StillEncode) {
  fs::create_directories(home / "data/2026");
  // The byte FF can never occur in UTF-8, and the JSON library's dump throws on such text by
  // default, so the encoder has to replace it. The content comes back as ok followed by U+FFFD.
  writeText(home / "data/2026/1220.txt", "ok\xFF");
  const auto got = call("OpenOrCreateDaily", "[\"2026-12-20\"]");
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(json::parse(*got)["content"], "ok\uFFFD");
}

TEST_F(DispatchTest, ReadReportRangeAnswersThePeriodsDocumentsInOneRecord) {
  // The period runs over the end of the year, so its two reports lie in different year folders.
  // The report of 5 January is one day past the period and must stay out.
  fs::create_directories(home / "data/2026");
  fs::create_directories(home / "data/2027");
  writeText(home / "data/2026/1231-定例.md", "# 大晦日");
  writeText(home / "data/2027/0104.txt", "\x93\xfa\x95\xf1");  // 日報 in code page 932
  writeText(home / "data/2027/0105.txt", "after");

  const auto got = call("ReadReportRange", R"(["2026-12-31", "2027-01-04"])");
  ASSERT_TRUE(got.has_value()) << got.error().message;
  const json answer = json::parse(*got);
  ASSERT_EQ(answer.size(), 1u);
  const json& reports = answer["reports"];
  ASSERT_EQ(reports.size(), 2u);
  // Reports come in date order, and both end dates belong to the period.
  EXPECT_EQ(reports[0]["dateKey"], "2026-12-31");
  EXPECT_EQ(reports[0]["title"], "定例");
  EXPECT_EQ(reports[0]["ext"], "md");
  EXPECT_EQ(reports[0]["content"], "# 大晦日");
  EXPECT_EQ(reports[0]["encoding"], "utf-8");
  EXPECT_TRUE(reports[0]["version"].is_object());
  EXPECT_EQ(reports[1]["dateKey"], "2027-01-04");
  // The content is converted to UTF-8, while encoding names the form on disk.
  EXPECT_EQ(reports[1]["content"], "日報");
  EXPECT_EQ(reports[1]["encoding"], "cp932");

  // A period without reports is a success, and the text must hold an empty array, not null.
  const auto empty = call("ReadReportRange", R"(["2027-02-01", "2027-02-28"])");
  ASSERT_TRUE(empty.has_value()) << empty.error().message;
  EXPECT_EQ(*empty, R"({"reports":[]})");

  // Both keys decode, so this refusal is the method's own message. The next call fails earlier, in
  // decoding, and names the parameter.
  const auto refused = call("ReadReportRange", R"(["2027-01-05", "2027-01-04"])");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "期間の始まりが終わりより後です: 2027-01-05 〜 2027-01-04");
  const auto undecoded = call("ReadReportRange", R"(["2027-01-05", 20270104])");
  ASSERT_FALSE(undecoded.has_value());
  EXPECT_NE(undecoded.error().message.find("argument 2 (toKey)"), std::string::npos) << undecoded.error().message;
}

TEST(BoundMethodNames, AreInBridgeOrderAndAllDispatch) {
  // The order is part of the check, so a method that is added, removed or moved needs the same
  // change here.
  const std::vector<std::string> want{
      "GetConfig",          "SaveConfig",           "SelectDataDir",     "OpenDataDir",
      "GetSystemFonts",     "GetTodayDate",         "ListMonths",        "ListMonth",         "ListMonthOutline",
      "OpenOrCreateDaily",  "OpenOrCreateMonthly",  "SaveReport",        "RenameDailyTitle",
      "ChangeReportExt",    "AppendToMonthly",      "SearchReports",     "SaveReportChecked",
      "RenameDailyTitleChecked", "ChangeReportExtChecked", "AppendToMonthlyChecked", "ReadReport",
      "ReadReportRange",    "ExportFile",           "SaveConflictCopy",   "SaveFontSettings",     "ListSnapshots",     "ReadSnapshot",
      "RestoreSnapshot",    "ListDeletedReports",   "RestoreDeletedReport", "GetHistoryStatus",
      "TakeHistoryNotice",  "DeleteReport",         "ListConflictCopies", "ReadConflictCopy",
      "ReadCarryOver",      "GetDataDirState",      "CreateDataDir"};
  EXPECT_EQ(boundMethodNames(), want);
  IsolatedHome home;
  FakeDesktop desktop;
  App app(home.configFile(), defaultConfig(), desktop.services());
  for (const std::string& name : boundMethodNames()) {
    const auto got = dispatchCall(app, name, "[1, 2, 3, 4, 5, 6, 7]");  // too many for every method
    ASSERT_FALSE(got.has_value()) << name;
    // The count error shows that the name was found, since an unknown one gives "no such method".
    // It also keeps the methods from running, which holds only while none takes seven parameters.
    EXPECT_NE(got.error().message.find("expected"), std::string::npos) << name << ": " << got.error().message;
  }
}

}  // namespace
}  // namespace tomeliq
