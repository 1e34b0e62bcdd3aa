/*
 * Checks loading and saving of the settings file against real files under an isolated home.
 * Loading gives a complete set of settings beside a status: a missing file is no error, while a
 * broken or unreadable one gives an error together with the defaults. Saving normalizes first and
 * returns what it wrote. The last test counts the file calls of one save and then makes them fail
 * in turn, to show that the file is not left half written.
 */
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "util/file_fault.h"
#include "test_env.h"

namespace tomeliq {
namespace {

namespace fs = std::filesystem;

class ConfigFileTest : public ::testing::Test {
 protected:
  IsolatedHome home;
  AppConfig defaults() const { return {home.defaultDataDir(), "txt", "日報", "Yu Gothic UI", 14}; }
};

TEST_F(ConfigFileTest, AcceptedFiles) {
  struct Row {
    const char* name;
    std::string text;
    AppConfig want;
  };
  const AppConfig d = defaults();
  // Copies the defaults and applies one change, so a row states only the field its file is meant
  // to alter.
  auto with = [&](auto change) {
    AppConfig c = d;
    change(c);
    return c;
  };
  // Font size 0 gives the default 14, while other values are held between 10 and 36, so 40 gives
  // 36 and -3 gives 10. Keys match in any letter case and are applied in file order: 12, then 20,
  // then 30 leaves 30, so repeated keys may not be merged before that. A missing or null key keeps
  // the default. A blank title is kept as empty, but a blank data folder falls back.
  const Row rows[] = {
      {"only a font size above the range", R"({"fontSize": 40})", with([](AppConfig& c) { c.FontSize = 36; })},
      {"zero font size", R"({"fontSize": 0})", d},
      {"negative font size", R"({"fontSize": -3})", with([](AppConfig& c) { c.FontSize = 10; })},
      {"largest int64", R"({"fontSize": 9223372036854775807})", with([](AppConfig& c) { c.FontSize = 36; })},
      {"smallest int64", R"({"fontSize": -9223372036854775808})", with([](AppConfig& c) { c.FontSize = 10; })},
      {"minus zero is a whole number", R"({"fontSize": -0})", d},
      {"null file", "null", d},
      {"null file with blanks", " \n null \t\r\n", d},
      {"empty object", "{}", d},
      {"all five fields",
       R"({"dataDir":"/srv/r","defaultExt":"md","defaultTitle":"定例","fontFamily":"Meiryo","fontSize":18})",
       {"/srv/r", "md", "定例", "Meiryo", 18}},
      {"upper-case dotted format", R"({"defaultExt": ".MD"})", with([](AppConfig& c) { c.DefaultExt = "md"; })},
      {"unknown format", R"({"defaultExt": "markdown"})", d},
      {"blank title stays empty", R"({"defaultTitle": "  \u3000 "})", with([](AppConfig& c) { c.DefaultTitle = ""; })},
      {"blank data folder", R"({"dataDir": "   "})", d},
      {"key in other letter case", R"({"FONTSIZE": 20})", with([](AppConfig& c) { c.FontSize = 20; })},
      {"mixed-case key", R"({"DataDIR": "/x"})", with([](AppConfig& c) { c.DataDir = "/x"; })},
      {"long s folds onto s", "{\"font\u017Fize\": 20}", with([](AppConfig& c) { c.FontSize = 20; })},
      {"later key wins", R"({"fontSize": 12, "FONTSIZE": 20})", with([](AppConfig& c) { c.FontSize = 20; })},
      {"later exact key wins", R"({"FONTSIZE": 20, "fontSize": 12})", with([](AppConfig& c) { c.FontSize = 12; })},
      {"repeated key still applied in order", R"({"fontSize": 12, "FONTSIZE": 20, "fontSize": 30})",
       with([](AppConfig& c) { c.FontSize = 30; })},
      {"null member leaves the default", R"({"fontSize": null, "dataDir": null})", d},
      {"unknown keys of any kind are ignored",
       R"({"theme": {"dark": [1, 2.5, "x"]}, "fontSizes": "14", "data_dir": 3})", d},
      {"escaped text", R"({"dataDir": "C:\\Users\\a\u0026b"})", with([](AppConfig& c) { c.DataDir = "C:\\Users\\a&b"; })},
  };
  for (const Row& r : rows) {
    writeText(home.configFile(), r.text);
    const LoadedConfig got = loadConfigFrom(home.configFile());
    EXPECT_TRUE(got.status.has_value()) << r.name << ": " << got.status.error().message;
    EXPECT_EQ(got.config, r.want) << r.name;
  }
}

TEST_F(ConfigFileTest, RejectedFilesGiveAllDefaults) {
  struct Row {
    const char* name;
    std::string text;
  };
  // One bad field discards the whole file: where the font size is the text "14", the valid dataDir
  // is not kept either. Font sizes must be written as whole numbers, so 14.0 and 1e1 fail although
  // their values are whole. An empty file is an error, unlike one that holds null.
  const Row rows[] = {
      {"empty file", ""},
      {"blanks only", " \n"},
      {"not JSON", "{dataDir: x}"},
      {"byte-order mark", "\xEF\xBB\xBF{\"fontSize\": 20}"},
      {"trailing text", R"({"fontSize": 20} x)"},
      {"two values", R"({"fontSize": 20}{})"},
      {"an array", "[]"},
      {"a string", R"("x")"},
      {"a number", "14"},
      {"font size as a string", R"({"dataDir": "/valid", "fontSize": "14"})"},
      {"font size with a fraction", R"({"dataDir": "/valid", "fontSize": 14.5})"},
      {"font size 14.0", R"({"fontSize": 14.0})"},
      {"font size with an exponent", R"({"fontSize": 1e1})"},
      {"font size above int64", R"({"fontSize": 9223372036854775808})"},
      {"font size below int64", R"({"fontSize": -9223372036854775809})"},
      {"font size true", R"({"fontSize": true})"},
      {"wrong kind under a case-folded key", R"({"FontSize": "14"})"},
      {"number for a text field", R"({"dataDir": 5})"},
      {"boolean for a text field", R"({"defaultExt": false})"},
      {"object for a text field", R"({"fontFamily": {}})"},
      {"array for a text field", R"({"defaultTitle": ["a"]})"},
      {"wrong kind after valid keys", R"({"dataDir": "/valid", "fontSize": 20, "defaultExt": 1})"},
      {"invalid UTF-8 in a string", "{\"dataDir\": \"\xFF\"}"},
      {"unterminated object", R"({"fontSize": 20)"},
  };
  for (const Row& r : rows) {
    writeText(home.configFile(), r.text);
    const LoadedConfig got = loadConfigFrom(home.configFile());
    EXPECT_FALSE(got.status.has_value()) << r.name;
    EXPECT_EQ(got.config, defaults()) << r.name;
    EXPECT_EQ(readText(home.configFile()), r.text) << r.name << ": the file must not be repaired";
  }
}

TEST_F(ConfigFileTest, MissingFileGivesDefaultsWithoutCreatingIt) {
  // A file standing where a folder above the settings should be hides them as well as none.
  writeText(home.home / "plain", "x");
  const std::string underAFile = home / "plain/config.json";
  // An absent file, an empty path and a path through a plain file count alike as having no
  // settings yet, which is not an error.
  for (const std::string& path : {home.configFile(), std::string(), underAFile}) {
    const LoadedConfig got = loadConfigFrom(path);
    EXPECT_TRUE(got.status.has_value()) << "path '" << path << "'";
    EXPECT_EQ(got.config, defaults());
  }
  EXPECT_FALSE(fs::exists(home.home / "xdg"));
}

// Something exists at the path but cannot be read as a file, so unlike a missing file this is an
// error, and it names the path.
TEST_F(ConfigFileTest, UnreadableFileGivesDefaultsAndTheReason) {
  fs::create_directories(fsPath(home.configFile()));  // a folder where the file should be
  const LoadedConfig got = loadConfigFrom(home.configFile());
  ASSERT_FALSE(got.status.has_value());
  EXPECT_NE(got.status.error().message.find(home.configFile()), std::string::npos) << got.status.error().message;
  EXPECT_EQ(got.config, defaults());
}

TEST_F(ConfigFileTest, SaveWritesTheNormalizedSettingsInTheFileFormat) {
  // Normalizing trims the outer blanks and the title's final dot, turns .MD into md and lowers 99
  // to 36.
  const auto saved = saveConfigTo(home.configFile(), {" /srv/日報 ", ".MD", " a&b. ", " <Mono> ", 99});
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  const AppConfig want{"/srv/日報", "md", "a&b", "<Mono>", 36};
  EXPECT_EQ(*saved, want);
  // Pins the exact bytes: two-space indents, a fixed key order, ampersand and angle brackets
  // written as escapes, Japanese text left as it is, and no line break at the end.
  EXPECT_EQ(readText(home.configFile()),
            "{\n"
            "  \"dataDir\": \"/srv/日報\",\n"
            "  \"defaultExt\": \"md\",\n"
            "  \"defaultTitle\": \"a\\u0026b\",\n"
            "  \"fontFamily\": \"\\u003cMono\\u003e\",\n"
            "  \"fontSize\": 36\n"
            "}");
#ifndef _WIN32
  EXPECT_EQ(fs::status(home.configFile()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
#endif

  // The escapes must decode back to the same characters.
  const LoadedConfig back = loadConfigFrom(home.configFile());
  ASSERT_TRUE(back.status.has_value());
  EXPECT_EQ(back.config, want);
}

TEST_F(ConfigFileTest, SaveReplacesTheWholeFile) {
  // Saving does not merge with the file on disk: theme, an unknown key that loading ignores, is
  // gone afterwards.
  writeText(home.configFile(), R"({"theme": "dark", "fontSize": 20, "padding": "............................"})");
  ASSERT_TRUE(saveConfigTo(home.configFile(), defaults()).has_value());
  EXPECT_EQ(readText(home.configFile()).find("theme"), std::string::npos);
  EXPECT_EQ(loadConfigFrom(home.configFile()).config, defaults());
}

TEST_F(ConfigFileTest, SaveFailsWhenTheFolderCannotBeMade) {
  // A plain file in the place of a parent folder makes creating the folders fail, and the error
  // must name it.
  writeText(home.home / "xdg", "a file where the folder should be");
  const auto saved = saveConfigTo(home.configFile(), defaults());
  ASSERT_FALSE(saved.has_value());
  EXPECT_NE(saved.error().message.find(home.home / "xdg"), std::string::npos) << saved.error().message;
}

TEST_F(ConfigFileTest, SaveFailsForTheEmptyPath) {
  // Loading takes the empty path as having no settings, but a save has nowhere to write and must
  // say so.
  const auto saved = saveConfigTo("", defaults());
  ASSERT_FALSE(saved.has_value());
  EXPECT_FALSE(saved.error().message.empty());
}

TEST_F(ConfigFileTest, FailedWriteLeavesTheOldOrTheNewFileWhole) {
  const AppConfig oldSettings{"/old", "txt", "old", "Meiryo", 12};
  const AppConfig newSettings{"/new", "md", "new", "Meiryo", 30};
  // Both texts are taken from real saves for comparison. The old settings are saved last, so the
  // file exists when the calls are counted, as it does in the loop.
  ASSERT_TRUE(saveConfigTo(home.configFile(), newSettings).has_value());
  const std::string newText = readText(home.configFile());
  ASSERT_TRUE(saveConfigTo(home.configFile(), oldSettings).has_value());
  const std::string oldText = readText(home.configFile());

  std::uint64_t calls = 0;
  {
    // Calls are numbered from 1, so 0 fails none and the object only counts them.
    ScopedFileFault counter(0, 0);
    ASSERT_TRUE(saveConfigTo(home.configFile(), oldSettings).has_value());
    calls = counter.calls();
  }
  ASSERT_GT(calls, 0u);
  // Fail each file call of a save in turn, as a full disk would.
  for (std::uint64_t failAt = 1; failAt <= calls; ++failAt) {
    ASSERT_TRUE(saveConfigTo(home.configFile(), oldSettings).has_value());
    // Declared outside the inner block because the fault must be gone before the file is read
    // back, while the result is still needed.
    Result<AppConfig> saved;
    {
      ScopedFileFault fault(failAt, ENOSPC);
      saved = saveConfigTo(home.configFile(), newSettings);
    }
    const std::string now = readText(home.configFile());
    if (saved.has_value()) {
      // A save may get over a failed call, but if it reports success the new text must be there.
      EXPECT_EQ(now, newText) << "failing call " << failAt;
    } else {
      // The failure may strike before or after the new text takes its place, so either whole text
      // is right and a mixture is not.
      EXPECT_TRUE(now == oldText || now == newText) << "failing call " << failAt << " left: " << now;
    }
    // Whichever call failed, no temporary file may stay next to config.json.
    for (const auto& entry : fs::directory_iterator(home.home / "xdg/Brivane")) {
      EXPECT_EQ(entry.path().filename(), "config.json") << "failing call " << failAt << " left a file behind";
    }
  }
}

}  // namespace
}  // namespace tomeliq
