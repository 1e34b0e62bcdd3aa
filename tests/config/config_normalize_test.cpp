/*
 * Checks the default settings and how normalizeConfig repairs a record: which values are changed,
 * which are kept, and that a second pass changes nothing.
 */
#include <gtest/gtest.h>

#include "config/app_config.h"
#include "test_env.h"

namespace tomeliq {
namespace {

TEST(DefaultConfig, ComesFromTheHomeFolder) {
  IsolatedHome home;
  const AppConfig c = defaultConfig();
  EXPECT_EQ(c.DataDir, home.defaultDataDir());
  EXPECT_EQ(c.DefaultExt, "txt");
  EXPECT_EQ(c.DefaultTitle, "日報");
  EXPECT_EQ(c.FontFamily, "Yu Gothic UI");
  EXPECT_EQ(c.FontSize, 14);
}

TEST(NormalizeConfig, FontSizeIsClampedAndZeroMeansDefault) {
  struct Row {
    std::int64_t in, out;
  };
  // Zero is taken as unset and gives 14 instead of being raised to 10 like 9 or -3. The 64-bit
  // limits show that clamping does not overflow.
  const Row rows[] = {
      {0, 14},  {40, 36}, {37, 36}, {36, 36}, {10, 10}, {9, 10}, {-3, 10}, {22, 22},
      {INT64_MIN, 10}, {INT64_MAX, 36},
  };
  for (const Row& r : rows) {
    AppConfig c{.DataDir = "/d", .DefaultExt = "txt", .DefaultTitle = "t", .FontFamily = "f", .FontSize = r.in};
    EXPECT_EQ(normalizeConfig(c).FontSize, r.out) << "fontSize " << r.in;
  }
}

TEST(NormalizeConfig, TextFields) {
  IsolatedHome home;
  struct Row {
    const char* name;
    AppConfig in;
    AppConfig out;
  };
  const std::string dflt = home.defaultDataDir();
  // An empty or blank data folder or font falls back to its default, but a blank title stays
  // empty. In titles the colon, the slash and final dots are removed without a replacement: 週報:
  // 3/4... becomes 週報 34.
  const Row rows[] = {
      {"already normal", {"/data", "md", "週報", "Meiryo", 20}, {"/data", "md", "週報", "Meiryo", 20}},
      {"outer blanks trimmed, ideographic space included",
       {"\u3000 /data \t", " .MD ", " 週報 ", "\u3000Meiryo\n", 20},
       {"/data", "md", "週報", "Meiryo", 20}},
      {"empty record", {"", "", "", "", 0}, {dflt, "txt", "", "Yu Gothic UI", 14}},
      {"blank data folder and font", {" \u3000 ", "txt", "t", "\t ", 14}, {dflt, "txt", "t", "Yu Gothic UI", 14}},
      {"relative folder stays relative", {"reports/2026", "txt", "t", "f", 14}, {"reports/2026", "txt", "t", "f", 14}},
      {"unknown format is txt", {"/d", "markdown", "t", "f", 14}, {"/d", "txt", "t", "f", 14}},
      {"blank title stays empty", {"/d", "txt", "   ", "f", 14}, {"/d", "txt", "", "f", 14}},
      {"title sanitised", {"/d", "txt", "週報: 3/4...", "f", 14}, {"/d", "txt", "週報 34", "f", 14}},
      {"inner blanks kept", {"/my data", "txt", "a b", "Yu Gothic", 14}, {"/my data", "txt", "a b", "Yu Gothic", 14}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(normalizeConfig(r.in), r.out) << r.name;
  }
}

TEST(NormalizeConfig, IsIdempotent) {
  IsolatedHome home;
  // Every field here needs repair, so a rule whose output another rule would change again shows up
  // in the second pass.
  const AppConfig messy{" x ", ".Md", " a:b. ", " ", -5};
  const AppConfig once = normalizeConfig(messy);
  EXPECT_EQ(normalizeConfig(once), once);
}

}  // namespace
}  // namespace tomeliq
