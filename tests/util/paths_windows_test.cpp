#include "util/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

TEST(CleanPathOnWindows, BackslashesAndRootsThatDotDotNeverLeaves) {
  struct Row {
    std::string in;
    std::string want;
  };
  // C:a is relative to the drive's current folder, so C:a/../b keeps the bare prefix and gives
  // C:b, while C:/ keeps its root backslash.
  const Row rows[] = {
      {"C:/Users/a//Documents/./DailyReport", R"(C:\Users\a\Documents\DailyReport)"},
      {R"(C:\Users\a\Documents\DailyReport\)", R"(C:\Users\a\Documents\DailyReport)"},
      {"C:/", R"(C:\)"},
      {"C:", "C:"},
      {R"(C:\..\x)", R"(C:\x)"},
      {R"(C:\a\..\..)", R"(C:\)"},
      {"C:a/../b", "C:b"},
      {R"(\\server\share\reports\..\2026)", R"(\\server\share\2026)"},
      {"//server/share/../x", R"(\\server\share\x)"},
      {R"(\\server\share)", R"(\\server\share)"},
      {R"(\a\\b)", R"(\a\b)"},
      {"a/b\\c", R"(a\b\c)"},
      {R"(..\a)", R"(..\a)"},
      {R"(a\..\..\b)", R"(..\b)"},
      {"", "."},
  };
  for (const Row& row : rows) EXPECT_EQ(cleanPath(row.in), row.want) << "input: " << row.in;
}

TEST(JoinPathOnWindows, JoinsWithBackslashes) {
  EXPECT_EQ(pathSeparator(), '\\');
  EXPECT_EQ(joinPath("C:/Users/a//Documents/./DailyReport", "2026", "1220.txt"),
            R"(C:\Users\a\Documents\DailyReport\2026\1220.txt)");
  EXPECT_EQ(joinPath("C:\\", "2026"), R"(C:\2026)");
  EXPECT_EQ(joinPath("DailyReport", "2026"), R"(DailyReport\2026)");
  EXPECT_EQ(parentDir(R"(C:\data\2026\1220.txt)"), R"(C:\data\2026)");
  // The root keeps its backslash, since C: alone would mean the drive's current folder.
  EXPECT_EQ(parentDir(R"(C:\1220.txt)"), R"(C:\)");
  EXPECT_EQ(parentDir("C:/data/1220.txt"), R"(C:\data)");
  EXPECT_EQ(baseName("C:/data\\2026/1220.txt"), "1220.txt");
}

}  // namespace
}  // namespace tomeliq
