#include <optional>

#include <gtest/gtest.h>

#include "config/config_paths.h"
#include "test_env.h"

namespace tomeliq {
namespace {

TEST(ConfigFilePath, FollowsXdgThenHome) {
  struct Row {
    const char* name;
    std::optional<std::string> xdg, home;
    std::optional<std::string> want;  // nothing: the folder cannot be determined
  };
  const Row rows[] = {
      {"absolute XDG folder", "/cfg", "/home/u", "/cfg/Brivane/config.json"},
      {"XDG folder with a trailing slash", "/cfg/", "/home/u", "/cfg/Brivane/config.json"},
      {"relative XDG folder is ignored", "cfg", "/home/u", "/home/u/.config/Brivane/config.json"},
      {"empty XDG folder", "", "/home/u", "/home/u/.config/Brivane/config.json"},
      {"no XDG folder", std::nullopt, "/home/u/", "/home/u/.config/Brivane/config.json"},
      {"XDG folder without a home", "/cfg", std::nullopt, "/cfg/Brivane/config.json"},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
      {"relative XDG and empty home", "cfg", "", std::nullopt},
  };
  for (const Row& r : rows) {
    ScopedEnv env;
    r.xdg ? env.set("XDG_CONFIG_HOME", *r.xdg) : env.unset("XDG_CONFIG_HOME");
    r.home ? env.set("HOME", *r.home) : env.unset("HOME");
    const auto got = configFilePath();
    if (r.want) {
      ASSERT_TRUE(got.has_value()) << r.name << ": " << got.error().message;
      EXPECT_EQ(*got, *r.want) << r.name;
    } else {
      EXPECT_FALSE(got.has_value()) << r.name << ": " << *got;
    }
  }
}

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

}  // namespace
}  // namespace tomeliq
