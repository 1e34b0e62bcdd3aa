/*
 * Changes one file as other programs might, by replacing, renaming over and removing it, and
 * checks that its version follows, that a missing file gives an empty version, and that a real
 * failure gives an error.
 */
#include "util/file_version.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"
#include "util/file_fault.h"
#include "util/file_io.h"

namespace tomeliq {
namespace {

// Every way another program can change a file must give a different version.
TEST(FileVersion, ChangesWithEveryKindOfOutsideChange) {
  testing::TempFolder tmp;
  const std::string path = tmp.at("a.txt");
  tmp.put("a.txt", "one");
  const auto first = fileVersionOf(path);
  // Two layers are checked: the lookup succeeded, and it found a file.
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->size, 3u);
  EXPECT_EQ(fileVersionOf(path).value(), *first) << "looking again changes nothing";

  ASSERT_TRUE(writeFileAtomic(path, "two"));  // same size, a new file renamed over the name
  const auto replaced = fileVersionOf(path).value();
  ASSERT_TRUE(replaced);
  // Both texts have 3 bytes, so the size can't tell them apart; the file's identity must.
  EXPECT_NE(replaced->fileId, (*first)->fileId);

  tmp.put("b.txt", "longer text");
  std::filesystem::rename(tmp.at("b.txt"), path);
  const auto renamedOver = fileVersionOf(path).value();
  ASSERT_TRUE(renamedOver);
  EXPECT_EQ(renamedOver->size, 11u);
  EXPECT_NE(*renamedOver, *replaced);

  std::filesystem::remove(path);
  EXPECT_EQ(fileVersionOf(path).value(), std::nullopt) << "a missing file has no version";
  // A missing folder counts as a missing file, not as an error.
  EXPECT_EQ(fileVersionOf(tmp.at("no-folder/a.txt")).value(), std::nullopt);
}

TEST(FileVersion, AFailureNamesThePath) {
  testing::TempFolder tmp;
  tmp.put("a.txt", "x");
  // The first file call fails with EACCES, which must not be mistaken for a missing file.
  ScopedFileFault fault(1, EACCES);
  const auto v = fileVersionOf(tmp.at("a.txt"));
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error().message, fileError("stat", tmp.at("a.txt"), EACCES).message);
}

}  // namespace
}  // namespace tomeliq
