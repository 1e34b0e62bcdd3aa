/*
 * Exercises the App from its construction out of a settings file through to the calls that reach
 * the report store, the folder chooser, the save dialog and the desktop. An App holds settings and
 * a store that belong together: saving settings replaces both or, on failure, neither. `startup`
 * lends the App its shell and prepares the data folder, so several tests compare the behaviour
 * before and after it. Shells and desktop services are fakes that record their calls, while files
 * are real ones under a temporary home. Refusals are therefore checked twice, by the error's text
 * and by what is left on disk.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/bridge_dispatch.h"
#include "app_fixture.h"
#include "config/config_file.h"

namespace tomeliq {
namespace {

namespace fs = std::filesystem;

// What an App should hold when the settings file gives nothing usable. The data folder depends on
// the temporary home, so the value is built anew for each home.
AppConfig defaultsIn(const IsolatedHome& home) { return {home.defaultDataDir(), "txt", "日報", "Yu Gothic UI", 14}; }

TEST(NewApp, StartsFromTheSettingsFile) {
  struct Row {
    const char* name;
    std::optional<std::string> file;  // nothing: no settings file
    bool defaults;                    // otherwise {"/srv/r", md, 定例, Meiryo, 36}
  };
  // A file that cannot be taken whole is dropped whole: "/srv/r" is valid beside the wrong-kind
  // `fontSize`, yet the defaults are expected. In the last row the folder is trimmed, ".MD"
  // becomes "md", `FONTFAMILY` matches despite its case and 99 is cut to 36.
  const Row rows[] = {
      {"no file", std::nullopt, true},
      {"invalid JSON", "{\"fontSize\": ", true},
      {"wrong kind beside valid keys", R"({"dataDir": "/srv/r", "fontSize": "14"})", true},
      {"byte-order mark", "\xEF\xBB\xBF{\"dataDir\": \"/srv/r\"}", true},
      {"valid", R"({"dataDir": " /srv/r ", "defaultExt": ".MD", "defaultTitle": "定例", "FONTFAMILY": "Meiryo", "fontSize": 99})",
       false},
  };
  for (const Row& r : rows) {
    // A fresh home for each row, so that a settings file from the row before cannot be read by the
    // next.
    IsolatedHome home;
    if (r.file) writeText(home.configFile(), *r.file);
    const auto app = NewApp();
    const AppConfig want = r.defaults ? defaultsIn(home) : AppConfig{"/srv/r", "md", "定例", "Meiryo", 36};
    EXPECT_EQ(app->GetConfig(), want) << r.name;
    if (r.file) {
      // A broken file is left for the user to repair; writing the defaults over it would lose what
      // was in it.
      EXPECT_EQ(readText(home.configFile()), *r.file) << r.name << ": the file must stay as it was";
    } else {
      EXPECT_FALSE(fs::exists(home.configFile())) << r.name << ": nothing is written at start";
    }
    EXPECT_FALSE(fs::exists(home.defaultDataDir())) << r.name << ": no folder is made before startup";
  }
}

TEST(NewApp, WithoutAConfigurationFolderEverySaveFails) {
  IsolatedHome home;
  home.forgetFolders();
  const auto app = NewApp();
  // With no folders known, the default data folder is a bare relative name.
  EXPECT_EQ(app->GetConfig().DataDir, "DailyReport");
  const auto saved = app->SaveConfig({home / "data", "md", "t", "f", 20});
  ASSERT_FALSE(saved.has_value());
  // "txt" is the default extension, while the failed save asked for "md".
  EXPECT_EQ(app->GetConfig().DefaultExt, "txt") << "the settings in force stay";
  EXPECT_FALSE(fs::exists(home / "data")) << "the folder made to try it is taken away again";
}

TEST(NewApp, StartupCreatesTheDataFolder) {
  IsolatedHome home;
  const auto app = NewApp();
  // A null shell is accepted: the folder is still prepared, and there is simply no chooser or page
  // to talk to.
  app->startup(nullptr);
  EXPECT_TRUE(fs::is_directory(home.defaultDataDir()));
  EXPECT_FALSE(fs::exists(home.configFile()));
}

// A missing data folder is made at start only when it is the default one or its parent is
// there; any other stays missing, as a folder on an unplugged drive should, and nothing is
// written until the user has it made.
TEST_F(AppTest, StartupMakesAMissingDataFolderOnlyWhereItsParentIsThere) {
  fs::create_directories(fsPath(home / "a/b"));
  // Only the last part, `c`, is missing here, so startup may make it.
  App beside(home.configFile(), settingsWith(home / "a/b/c"), desktop.services());
  beside.startup(nullptr);
  EXPECT_TRUE(fs::is_directory(fsPath(home / "a/b/c")));

  // Here `usb` is missing as well as `reports`, which is how a drive that is not plugged in looks.
  App away(home.configFile(), settingsWith(home / "usb/reports"), desktop.services());
  away.startup(nullptr);
  EXPECT_FALSE(fs::exists(fsPath(home / "usb")));
  const DataDirState state = away.GetDataDirState();
  EXPECT_EQ(state.dataDir, home / "usb/reports");
  EXPECT_FALSE(state.exists);
  const auto refused = away.OpenOrCreateDaily("2026-12-20");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "データフォルダが見つかりません: " + (home / "usb/reports"));
  // Saving would normally create a report that is not there yet, so it has to be refused on the
  // same ground as opening one.
  EXPECT_FALSE(away.SaveReport("daily", 2026, 12, 20, "text").has_value());
  EXPECT_FALSE(fs::exists(fsPath(home / "usb"))) << "nothing written on the local disk";

  // The bar's 作成する.
  const auto made = away.CreateDataDir();
  // An explicit request is not bound by the parent rule: both `usb` and `reports` are made, and
  // the same daily call that was refused above now succeeds.
  ASSERT_TRUE(made.has_value()) << made.error().message;
  EXPECT_TRUE(made->exists);
  EXPECT_TRUE(away.OpenOrCreateDaily("2026-12-20").has_value());

  // The default folder is made with its parents.
  IsolatedHome fresh;
  // The default folder lies in the new home, so `fresh` must exist before `defaultConfig()` is
  // called.
  App byDefault(fresh.configFile(), defaultConfig(), desktop.services());
  byDefault.startup(nullptr);
  EXPECT_TRUE(fs::is_directory(fsPath(fresh.defaultDataDir())));
  EXPECT_TRUE(byDefault.GetDataDirState().exists);

  writeText(home / "blocked", "a file where the folder should be");
  // A file stands where the parent should be, so the folder cannot be made. The failure shows up
  // in the state and not as an error from `startup`.
  App blocked(home.configFile(), settingsWith(home / "blocked/data"), desktop.services());
  blocked.startup(nullptr);  // must not fail or throw
  EXPECT_FALSE(blocked.GetDataDirState().exists);
}

TEST_F(AppTest, StartupSweepsTheYearFoldersOfTemporaryFilesOfEndedWriters) {
  ASSERT_TRUE(app->SaveConfig(settingsWith(home / "data")).has_value());
  // No process has the number 0, so its files are a killed write's for certain.
  writeText(home / "data/2026/.tomeliq-0-1.tmp", "a killed save");
  // An ordinary report beside the leftover shows that the sweep picks files by name and does not
  // clear the folder.
  writeText(home / "data/2026/1220.txt", "report");
  app->startup(nullptr);
  EXPECT_FALSE(fs::exists(home / "data/2026/.tomeliq-0-1.tmp"));
  EXPECT_EQ(readText(home / "data/2026/1220.txt"), "report");
}

TEST_F(AppTest, SaveConfigStoresNormalizesAndSwitchesTheStore) {
  // Every field needs normalising: the outer spaces go, ".MD" becomes "md", the empty font falls
  // back to "Yu Gothic UI" and the size 0 to 14. The returned record, the settings in force and
  // the file must all agree on the result.
  const auto saved = app->SaveConfig({" " + (home / "new") + " ", ".MD", " 定例 ", "", 0});
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  const AppConfig want{home / "new", "md", "定例", "Yu Gothic UI", 14};
  EXPECT_EQ(*saved, want);
  EXPECT_EQ(app->GetConfig(), want);
  EXPECT_EQ(loadConfigFrom(home.configFile()).config, want);
  EXPECT_TRUE(fs::is_directory(home / "new"));

  // The path shows that the store was switched along with the settings: new folder, new title and
  // new extension.
  const auto doc = app->OpenOrCreateDaily("2026-12-20");
  ASSERT_TRUE(doc.has_value()) << doc.error().message;
  EXPECT_EQ(doc->fullPath(), home / "new/2026/1220-定例.md");
  // `startup` was not called, and the store of the first settings was never used, so its folder
  // was not made.
  EXPECT_FALSE(fs::exists(home / "data"));
}

TEST_F(AppTest, SaveConfigThatCannotWriteTheFileKeepsTheSettingsInForce) {
  // The settings file lies under `xdg`, so a plain file of that name blocks its folder and makes
  // the write fail after the settings themselves have passed.
  writeText(home / "xdg", "a file where the configuration folder should be");
  const AppConfig before = app->GetConfig();
  const auto saved = app->SaveConfig({home / "other", "md", "t", "f", 20});
  ASSERT_FALSE(saved.has_value());
  EXPECT_NE(saved.error().message.find(home / "xdg"), std::string::npos) << saved.error().message;
  EXPECT_EQ(app->GetConfig(), before);
  // The requested data folder must not be left behind by a save that failed at a later step.
  EXPECT_FALSE(fs::exists(home / "other"));
  const auto doc = app->OpenOrCreateMonthly(2026, 12);
  ASSERT_TRUE(doc.has_value()) << doc.error().message;
  EXPECT_EQ(doc->fullPath(), home / "data/2026/12-月報.txt") << "the old store is still in use";
}

// A data folder that cannot work is refused when the settings are saved, naming it, and
// nothing is kept: not the settings, not a folder made to try it.
TEST_F(AppTest, SaveConfigRefusesADataFolderThatCannotWork) {
  writeText(home / "blocked", "a file where the data folder should be");
  struct Row {
    std::string dataDir;
    // Compared as the start of the error. The rows ending in "(" leave out the system's own
    // reason, which differs between platforms.
    std::string message;
  };
  // The rows cover a path that is not absolute, folders that cannot be made and a folder that
  // exists but takes no files. The second row begins with a full-width space, and its message
  // shows the path already trimmed.
  const Row rows[] = {
      {"relative/path", "データフォルダには絶対パスを指定してください: relative/path"},
      {"　relative/path ", "データフォルダには絶対パスを指定してください: relative/path"},  // as normalised
      {home / "blocked/data", "データフォルダを作成できません: " + (home / "blocked/data") + " ("},
#ifndef _WIN32
      {"/proc/1/tomeliq-data", "データフォルダを作成できません: /proc/1/tomeliq-data ("},
      {"/proc/1", "データフォルダに書き込めません: /proc/1 ("},  // there, but takes no file
#endif
  };
  const AppConfig before = app->GetConfig();
  // Saving the current settings first puts a file on disk, so that its text can be compared after
  // each refusal.
  ASSERT_TRUE(app->SaveConfig(before));
  const std::string fileBefore = readText(home.configFile());
  for (const Row& row : rows) {
    const auto saved = app->SaveConfig({row.dataDir, "md", "t", "f", 20});
    ASSERT_FALSE(saved.has_value()) << row.dataDir;
    EXPECT_TRUE(saved.error().message.starts_with(row.message)) << saved.error().message << " for " << row.dataDir;
    EXPECT_EQ(app->GetConfig(), before) << row.dataDir;
    EXPECT_EQ(readText(home.configFile()), fileBefore) << row.dataDir;
  }
  EXPECT_FALSE(fs::exists("relative")) << "nothing is made in the working folder";

  // A usable one is made and taken; the same folder again is not tried anew.
  const auto moved = app->SaveConfig({home / "new/data", "md", "t", "f", 20});
  ASSERT_TRUE(moved.has_value()) << moved.error().message;
  EXPECT_TRUE(fs::is_directory(home / "new/data"));
  EXPECT_EQ(app->GetConfig().DataDir, home / "new/data");
  // Whether the folder takes files is found out by writing one, which must be removed again.
  EXPECT_TRUE(fs::is_empty(fsPath(home / "new/data"))) << "the trial file is gone";
}

TEST_F(AppTest, SelectDataDirBeforeStartupAnswersTheDataFolder) {
  // Not even a missing folder is checked before the shell's context is there.
  EXPECT_EQ(app->SelectDataDir(), home / "data");
}

TEST_F(AppTest, SelectDataDirShowsTheChooser) {
  fs::create_directories(home / "data");
  struct Row {
    const char* name;
    Result<std::optional<std::string>> answer;
    Result<std::string> want;
  };
  // A cancelled chooser is a success with an empty string, which keeps it apart from a chooser
  // that failed; that error is passed on unchanged.
  const Row rows[] = {
      {"picked", std::optional<std::string>("/picked/folder"), std::string("/picked/folder")},
      {"cancelled", std::optional<std::string>(), std::string()},
      {"chooser failed", std::unexpected(Error{"dialog broke"}), std::unexpected(Error{"dialog broke"})},
  };
  for (const Row& r : rows) {
    auto shell = std::make_shared<FakeShell>(r.answer);
    // Each row gets its own App and shell, so one recorded call per shell means one chooser per
    // request.
    App withShell(home.configFile(), settingsWith(home / "data"), desktop.services());
    withShell.startup(shell);
    const auto got = withShell.SelectDataDir();
    EXPECT_EQ(got.has_value(), r.want.has_value()) << r.name;
    if (got && r.want) {
      EXPECT_EQ(*got, *r.want) << r.name;
    } else if (!got && !r.want) {
      EXPECT_EQ(got.error().message, r.want.error().message) << r.name;
    }
    ASSERT_EQ(shell->calls.size(), 1u) << r.name;
    EXPECT_EQ(shell->calls[0].title, "日報・月報の保存先フォルダを選択");
    EXPECT_EQ(shell->calls[0].startDir, home / "data");
  }
  // Choosing only answers the page. The folder takes effect when the settings are saved.
  EXPECT_FALSE(fs::exists(home.configFile())) << "the chosen folder is not stored";
}

TEST_F(AppTest, ExportFileSavesWhereTheDialogSaysOrLeavesTheFileToTheBrowser) {
  const std::string existing = home / "out/日報_20270101-20270131.md";
  writeText(existing, "an older export");
#ifndef _WIN32
  ::chmod(existing.c_str(), 0600);
#endif
  struct Row {
    const char* name;
    // Two kinds of "nothing" are nested here: the outer one means that the shell has no save
    // dialog, the inner one that the user cancelled it.
    std::optional<Result<std::optional<std::string>>> dialog;  // none: the shell has no save dialog
    std::string outcome;                                        // or "error: " and its text
    std::string written;                                        // the file's text afterwards
  };
  // The order matters because the rows share one file. The saving row comes last, so the earlier
  // ones can still expect the older text.
  const Row rows[] = {
      {"no save dialog: a download", std::nullopt, "download", "an older export"},
      {"cancelled", std::optional<std::string>(), "cancelled", "an older export"},
      {"dialog failed", std::unexpected(Error{"dialog broke"}), "error: dialog broke", "an older export"},
      {"saved over the file the dialog asked about", std::optional<std::string>(existing), "saved",
       "# 日報 2027/01/01〜2027/01/31\n"},
  };
  for (const Row& r : rows) {
    auto shell = std::make_shared<FakeShell>(std::optional<std::string>());
    shell->saveAnswer = r.dialog;
    App withShell(home.configFile(), settingsWith(home / "data"), desktop.services());
    withShell.startup(shell);
    // In the raw string `\n` stays as two characters and becomes a line break when the JSON is
    // decoded, which is why the written text ends in one.
    const auto got = dispatchCall(withShell, "ExportFile", R"(["日報_20270101-20270131.md", "# 日報 2027/01/01〜2027/01/31\n"])");
    if (!got) {
      EXPECT_EQ("error: " + got.error().message, r.outcome) << r.name;
    } else {
      const nlohmann::json answer = nlohmann::json::parse(*got);
      EXPECT_EQ(answer["outcome"], r.outcome) << r.name;
      // The path is filled in only after a save; a download or a cancelled dialog answers with an
      // empty one.
      EXPECT_EQ(answer["path"], r.outcome == "saved" ? existing : "") << r.name;
    }
    EXPECT_EQ(readText(existing), r.written) << r.name;
    if (r.dialog) {
      // The dialog is shown once and is offered the file name that the page sent.
      ASSERT_EQ(shell->saveCalls.size(), 1u) << r.name;
      EXPECT_EQ(shell->saveCalls[0].title, "日報の書き出し先を選択");
      EXPECT_EQ(shell->saveCalls[0].suggestedName, "日報_20270101-20270131.md");
    } else {
      EXPECT_TRUE(shell->saveCalls.empty()) << r.name;
    }
  }
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat(existing.c_str(), &st), 0);
  // The file was set to 0600 before the export. A replacement that merely took the usual
  // permissions for new files could make it readable to others.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the replaced file keeps its permissions";
#endif
  // Counts what is in the export folder: the one expected entry is the export itself, so the write
  // has left nothing beside it.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(fsPath(home / "out"))) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file stays";

  // Before the shell has lent its context there is no dialog either; a name with a folder is refused.
  EXPECT_EQ(app->ExportFile("a.md", "x").value().kind, ExportOutcome::Kind::download);
  // The name is checked even though no dialog will be shown, and the error is marked as bad input
  // as well as carrying its text.
  const auto bad = app->ExportFile("../a.md", "x");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "書き出すファイルの名前が正しくありません: ../a.md");
  EXPECT_TRUE(bad.error().is(ErrorKind::invalidInput));
}

TEST_F(AppTest, SelectDataDirStartsARelativeFolderFromTheWorkingFolder) {
  const fs::path oldCwd = fs::current_path();
  // The working folder belongs to the whole process, so the old one is kept and put back
  // afterwards.
  fs::current_path(home.home.path());
  fs::create_directories("rel/data");
  auto shell = std::make_shared<FakeShell>(std::optional<std::string>());
  App relative(home.configFile(), settingsWith("rel/data"), desktop.services());
  relative.startup(shell);
  const auto got = relative.SelectDataDir();
  // Restored before the first assertion that can leave the test; otherwise a failure would leave
  // later tests running in a temporary folder.
  fs::current_path(oldCwd);
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(shell->calls.size(), 1u);
  // The chooser is given an absolute path, although the settings hold the relative "rel/data".
  EXPECT_EQ(fsPath(shell->calls[0].startDir), fsPath(home.home.path()) / "rel" / "data");
}

TEST_F(AppTest, SelectDataDirRefusesAFolderThatDoesNotExist) {
  writeText(home / "file", "x");
  // A folder below a file can never be made, so it is still missing when the chooser is asked for.
  std::vector<std::string> dirs{home / "file/missing", home / "file"};
#ifndef _WIN32
  // A symbolic link to a folder does not count as the folder.
  fs::create_directories(home / "real");
  // The link leads to a real folder, so this case would pass a check that follows links.
  fs::create_directory_symlink(home / "real", home / "link");
  dirs.push_back(home / "link");
#endif
  for (const std::string& dir : dirs) {
    // The prepared answer "/x" would come back as a success if the chooser were shown in spite of
    // the bad folder.
    auto shell = std::make_shared<FakeShell>(std::optional<std::string>("/x"));
    App a(home.configFile(), settingsWith(dir), desktop.services());
    a.startup(shell);
    const auto got = a.SelectDataDir();
    ASSERT_FALSE(got.has_value()) << dir;
    EXPECT_EQ(got.error().message, "default directory '" + dir + "' does not exist");
    EXPECT_TRUE(shell->calls.empty()) << dir << ": no chooser is shown";
  }
}

TEST_F(AppTest, OpenDataDirCreatesTheFolderThenOpensIt) {
  // `startup` was not called, so the folder has to be made by this call itself before it is handed
  // to the desktop.
  ASSERT_TRUE(app->OpenDataDir().has_value());
  EXPECT_TRUE(fs::is_directory(home / "data"));
  EXPECT_EQ(desktop.opened, std::vector<std::string>{home / "data"});

  // The services refer back to `desktop`, so a result changed here reaches the App that is already
  // built.
  desktop.openResult = std::unexpected(Error{"exec xdg-open: No such file or directory"});
  const auto failed = app->OpenDataDir();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "exec xdg-open: No such file or directory");
}

TEST_F(AppTest, OpenDataDirThatCannotMakeTheFolderStartsNothing) {
  writeText(home / "blocked", "x");
  App blocked(home.configFile(), settingsWith(home / "blocked/data"), desktop.services());
  ASSERT_FALSE(blocked.OpenDataDir().has_value());
  // The failure to make the folder ends the call before the desktop service is asked.
  EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(AppTest, OpenOrCreateDailyParsesTheDateKeyFirst) {
  // The month has one digit where the key needs two. The error quotes the key and goes on with a
  // reason, so only its start is compared.
  const auto bad = app->OpenOrCreateDaily("2026-1-05");
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().message.starts_with("日付の形式が正しくありません (2026-1-05): ")) << bad.error().message;
  // Opening a report makes the data folder, so a missing folder shows that the key was refused
  // before that.
  EXPECT_FALSE(fs::exists(home / "data")) << "the store is not called";

  // Both the ordinary space and the full-width one (U+3000) are trimmed before the key is parsed.
  const auto doc = app->OpenOrCreateDaily(" 2026-01-05\u3000");
  ASSERT_TRUE(doc.has_value()) << doc.error().message;
  EXPECT_EQ(doc->dateKey(), "2026-01-05");
  EXPECT_EQ(doc->fileName(), "0105-日報.txt");
  EXPECT_TRUE(doc->isCreated);
}

TEST_F(AppTest, ReadReportRangeTakesTwoDailyDateKeysAndReadsTheFolderInForce) {
  struct Row {
    const char *from, *to, *error;  // the whole error, or its start when it ends in ": "
  };
  // Both ends count towards the length: 2026-01-01 to 2027-01-02 is the 365 days of 2026 plus two,
  // 367, one over the limit. The key "2026-01" names a month and is refused as a day, and
  // 2026-02-30 fails as a key because there is no such day.
  const Row rows[] = {
      {"2026-1-05", "2026-01-31", "日付の形式が正しくありません (2026-1-05): "},
      {"2026-01-01", "2026-01", "日付の形式が正しくありません (2026-01): "},
      {"", "2026-01-31", "日付の形式が正しくありません (): "},
      {"2026-02-30", "2026-03-01", "日付の形式が正しくありません (2026-02-30): "},
      {"2026-01-31", "2026-01-01", "期間の始まりが終わりより後です: 2026-01-31 〜 2026-01-01"},
      {"2026-01-01", "2027-01-02", "期間は最長 366 日です: 2026-01-01 〜 2027-01-02 は 367 日"},
      {"0001-01-01", "0001-01-31", "不正な日付です: 0001-01-01"},
  };
  for (const Row& r : rows) {
    const auto got = app->ReadReportRange(r.from, r.to);
    ASSERT_FALSE(got.has_value()) << r.from << " " << r.to;
    const std::string want = r.error;
    // Messages ending in ": " are followed by a parser's reason, so these rows compare the start
    // and the others the whole text.
    if (want.ends_with(": ")) {
      EXPECT_TRUE(got.error().message.starts_with(want)) << got.error().message;
    } else {
      EXPECT_EQ(got.error().message, want);
    }
  }
  EXPECT_FALSE(fs::exists(home / "data")) << "nothing is created for a refused period";

  // The file's title differs from the one in the settings, so it can be found only by its date. It
  // lies in a folder that comes into force with the next save.
  writeText(home / "other/2026/0105-定例.txt", "本文");
  ASSERT_TRUE(app->SaveConfig({home / "other", "txt", "日報", "f", 14}).has_value());
  const auto got = app->ReadReportRange(" 2026-01-01 ", "2026-01-31");
  ASSERT_TRUE(got.has_value()) << got.error().message;
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ((*got)[0].fullPath(), home / "other/2026/0105-定例.txt");
  EXPECT_EQ((*got)[0].content, "本文");
}

TEST_F(AppTest, ForwardingMethodsAddTheSettingsInForce) {
  // The extension and title differ from the fixture's, so the file names below show that the
  // settings in force were used and not those the App was built with.
  ASSERT_TRUE(app->SaveConfig({home / "data", "md", "新タイトル", "f", 14}).has_value());

  const auto daily = app->OpenOrCreateDaily("2026-12-20");
  ASSERT_TRUE(daily.has_value()) << daily.error().message;
  EXPECT_EQ(daily->fileName(), "1220-新タイトル.md");

  const auto saved = app->SaveReport("daily", 2026, 12, 21, "本文");  // no file yet: created first
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  EXPECT_EQ(saved->fileName(), "1221-新タイトル.md");
  EXPECT_EQ(readText(std::string(saved->fullPath())), "本文");

  // Only the title changes; the file keeps its extension "md".
  const auto renamed = app->RenameDailyTitle(2026, 12, 21, "定例");
  ASSERT_TRUE(renamed.has_value()) << renamed.error().message;
  EXPECT_EQ(renamed->fileName(), "1221-定例.md");

  // The reverse case: the title "定例" stays, the extension changes and the text is carried over.
  const auto retyped = app->ChangeReportExt("daily", 2026, 12, 21, "txt");
  ASSERT_TRUE(retyped.has_value()) << retyped.error().message;
  EXPECT_EQ(retyped->fileName(), "1221-定例.txt");
  EXPECT_EQ(retyped->content, "本文");

  // Monthly names take the extension from the settings but not the title. No monthly report exists
  // yet, so appending has to create it.
  const auto appended = app->AppendToMonthly(2026, 12, "抜粋");
  ASSERT_TRUE(appended.has_value()) << appended.error().message;
  EXPECT_EQ(appended->fileName(), "12-月報.md");
  EXPECT_EQ(readText(std::string(appended->fullPath())), "抜粋");

  const auto monthly = app->OpenOrCreateMonthly(2027, 1);
  ASSERT_TRUE(monthly.has_value()) << monthly.error().message;
  EXPECT_EQ(monthly->fileName(), "01-月報.md");

  const auto listing = app->ListMonths();
  ASSERT_TRUE(listing.has_value()) << listing.error().message;
  bool sawDecember = false;
  for (const MonthGroup& g : *listing) {
    if (g.key != "2026-12") continue;
    sawDecember = true;
    // The two are the 20th and the 21st. Renaming and retyping the 21st moved its file, so it
    // still counts once.
    EXPECT_EQ(g.dailyReports.size(), 2u);
    EXPECT_TRUE(g.hasMonthly);
  }
  // Without this check a listing that lacked the month would pass, since the expectations in the
  // loop would not run.
  EXPECT_TRUE(sawDecember);
}

TEST_F(AppTest, StoreErrorsPassUnchanged) {
  // Renaming does not create a report for a date that has none, unlike `SaveReport`.
  const auto renamed = app->RenameDailyTitle(2026, 12, 20, "x");
  ASSERT_FALSE(renamed.has_value());
  EXPECT_EQ(renamed.error().message, "対象の日報ファイルが見つかりません");
  // Month 13 goes through to the range check, and its message reaches the caller with nothing
  // added.
  const auto monthly = app->OpenOrCreateMonthly(2026, 13);
  ASSERT_FALSE(monthly.has_value());
  EXPECT_EQ(monthly.error().message, "不正な年月です: 2026-13");
}

}  // namespace
}  // namespace tomeliq
