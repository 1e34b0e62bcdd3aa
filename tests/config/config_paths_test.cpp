/*
 * Checks which configuration file path and default data folder come out of given environment
 * variables. Table rows set or clear the variables through a ScopedEnv, call the function under
 * test and compare the path, or expect an error where no folder can be determined. The platform
 * decides which tables are compiled: HOME and XDG_CONFIG_HOME with slashes, or USERPROFILE and
 * AppData with backslashes. The environment is shared by the whole process, so a row has to put it
 * back before the next one starts.
 */
#include <optional>

#include <gtest/gtest.h>

#include "config/config_paths.h"
#include "test_env.h"

namespace tomeliq {
namespace {

struct PathRow {
  const char* name;
  // An empty optional clears the variable, while "" sets it to the empty text; outside Windows
  // these are two different inputs.
  std::optional<std::string> configVar, homeVar;
  std::optional<std::string> want;  // nothing: the folder cannot be determined
};

void expectConfigFilePaths(const char* configVar, const char* homeVar, const std::vector<PathRow>& rows) {
  for (const PathRow& r : rows) {
    // Lives for one row: its destructor restores both variables at the end of the pass, and also
    // when the ASSERT below leaves the function early.
    ScopedEnv env;
    r.configVar ? env.set(configVar, *r.configVar) : env.unset(configVar);
    r.homeVar ? env.set(homeVar, *r.homeVar) : env.unset(homeVar);
    const auto got = configFilePath();
    if (r.want) {
      // A failed ASSERT returns from this helper, so *got is not read without a value; the
      // remaining rows are then skipped.
      ASSERT_TRUE(got.has_value()) << r.name << ": " << got.error().message;
      EXPECT_EQ(*got, *r.want) << r.name;
    } else {
      EXPECT_FALSE(got.has_value()) << r.name << ": " << *got;
    }
  }
}

#ifndef _WIN32

// A relative XDG folder counts as none: "cfg" with home "/home/u" falls through to
// "/home/u/.config", and with an empty home too nothing is left, which is an error.
TEST(ConfigFilePath, FollowsXdgThenHome) {
  expectConfigFilePaths("XDG_CONFIG_HOME", "HOME",
                        {
                            {"absolute XDG folder", "/cfg", "/home/u", "/cfg/Brivane/config.json"},
                            {"XDG folder with a trailing slash", "/cfg/", "/home/u", "/cfg/Brivane/config.json"},
                            {"relative XDG folder is ignored", "cfg", "/home/u", "/home/u/.config/Brivane/config.json"},
                            {"empty XDG folder", "", "/home/u", "/home/u/.config/Brivane/config.json"},
                            {"no XDG folder", std::nullopt, "/home/u/", "/home/u/.config/Brivane/config.json"},
                            {"XDG folder without a home", "/cfg", std::nullopt, "/cfg/Brivane/config.json"},
                            {"neither", std::nullopt, std::nullopt, std::nullopt},
                            {"relative XDG and empty home", "cfg", "", std::nullopt},
                        });
}

// Without a usable home the result is the relative "DailyReport", not an error as for the
// configuration file.
TEST(DefaultDataDir, IsDocumentsDailyReportInTheHomeFolder) {
  struct Row {
    std::optional<std::string> home;
    std::string want;
  };
  const Row rows[] = {
      {"/home/u", "/home/u/Documents/DailyReport"},
      {"/home/u//", "/home/u/Documents/DailyReport"},
      {"", "DailyReport"},
      {std::nullopt, "DailyReport"},
  };
  for (const Row& r : rows) {
    ScopedEnv env;
    r.home ? env.set("HOME", *r.home) : env.unset("HOME");
    EXPECT_EQ(defaultDataDir(), r.want) << r.home.value_or("(unset)");
  }
}

#else

// The profile folder is no substitute here: with AppData cleared, a set USERPROFILE still ends in
// an error.
TEST(ConfigFilePath, IsInTheRoamingAppDataFolder) {
  expectConfigFilePaths("AppData", "USERPROFILE",
                        {
                            {"AppData", "C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u",
                             "C:\\Users\\u\\AppData\\Roaming\\Brivane\\config.json"},
                            {"forward slashes", "C:/Users/u/AppData/Roaming/", std::nullopt,
                             "C:\\Users\\u\\AppData\\Roaming\\Brivane\\config.json"},
                            {"no AppData", std::nullopt, "C:\\Users\\u", std::nullopt},
                        });
}

TEST(DefaultDataDir, IsDocumentsDailyReportInTheProfileFolder) {
  struct Row {
    std::optional<std::string> profile;
    std::string want;
  };
  const Row rows[] = {
      {"C:\\Users\\u", "C:\\Users\\u\\Documents\\DailyReport"},
      {"C:\\Users\\u\\", "C:\\Users\\u\\Documents\\DailyReport"},
      {std::nullopt, "DailyReport"},
  };
  for (const Row& r : rows) {
    ScopedEnv env;
    r.profile ? env.set("USERPROFILE", *r.profile) : env.unset("USERPROFILE");
    EXPECT_EQ(defaultDataDir(), r.want) << r.profile.value_or("(unset)");
  }
}

#endif

}  // namespace
}  // namespace tomeliq
