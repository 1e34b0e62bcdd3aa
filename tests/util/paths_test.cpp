/*
 * Checks path handling as work on text, with / as the separator; none of the paths is made on
 * disk. Tables pin down how cleaning treats dots, repeated separators and roots. Joining is held
 * to the same cleaning, and the short way to a child's path is compared with the general join over
 * a grid of folders and names.
 */
#include "util/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

TEST(CleanPath, NormalisesLexically) {
  struct Row {
    std::string in;
    std::string want;
  };
  // In a/../../b the first .. cancels a and the second has nothing left to cancel, so it stays and
  // gives ../b. After a root it is dropped instead: /../a gives /a.
  const Row rows[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"//", "/"},
      {"a/b", "a/b"},
      {"a//b///c/", "a/b/c"},
      {"/home/./a/", "/home/a"},
      {"/home/a/../b", "/home/b"},
      {"/..", "/"},
      {"/../a", "/a"},
      {"a/..", "."},
      {"../a", "../a"},
      {"../../a/../b", "../../b"},
      {"a/../../b", "../b"},
      {"./a/./b/.", "a/b"},
      {"...", "..."},
      {"a/.b/..c", "a/.b/..c"},
  };
  for (const Row& row : rows) EXPECT_EQ(cleanPath(row.in), row.want) << "input: " << row.in;
}

TEST(JoinPath, JoinsAndCleans) {
  EXPECT_EQ(joinPath("/data/", "2026"), "/data/2026");
  EXPECT_EQ(joinPath("/data//x/..", "2026", "1220.txt"), "/data/2026/1220.txt");
  EXPECT_EQ(joinPath("", "2026", "1220.txt"), "2026/1220.txt");
  EXPECT_EQ(joinPath("data", "", "x"), "data/x");
  // With no part left the join is empty, unlike cleanPath, which turns an empty path into a dot.
  EXPECT_EQ(joinPath("", ""), "");
}

// The quick join must give exactly what joining and cleaning gives, for every folder that
// cleanPath can produce.
TEST(ChildPath, AgreesWithJoinPath) {
  const char* dirs[] = {"/data/2026", "/", ".", "..", "../..", "data", "/a/b/../c", "a//b/", "", "C:", "C:/x",
                        "//server/share"};
  const char* names[] = {"1220-定例.txt", "x", ".", "..", ".hidden", "a/b", "../up", "", "..."};
  for (const char* dir : dirs) {
    const std::string clean = cleanPath(dir);
    for (const char* name : names) {
      EXPECT_EQ(childPath(clean, name), joinPath(clean, name)) << "dir " << clean << ", name " << name;
    }
  }
}

TEST(BaseNameAndParent, SplitAtTheLastSeparator) {
  EXPECT_EQ(baseName("/a/b/1220.txt"), "1220.txt");
  EXPECT_EQ(baseName("1220.txt"), "1220.txt");
  EXPECT_EQ(parentDir("/a/b/1220.txt"), "/a/b");
  EXPECT_EQ(parentDir("1220.txt"), ".");
  EXPECT_EQ(parentDir("/1220.txt"), "/");
}

}  // namespace
}  // namespace tomeliq
