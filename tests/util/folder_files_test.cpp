#include "util/folder_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "util/file_fault.h"
#include "util/file_version.h"

namespace tomeliq {
namespace {

TEST(FolderFiles, ReadsEachFileWholeWithItsVersion) {
  testing::TempFolder tmp;
  struct Row {
    const char* name;
    std::string content;
  };
  const std::vector<Row> rows = {
      {"empty.txt", ""},
      {"short.txt", "日報\n"},
      {"large.md", std::string(300 * 1024, 'x') + "end"},
      {"0105-日本語の名前.txt", "名前も読める"},
  };
  for (const Row& row : rows) tmp.put(row.name, row.content);
  FolderFiles folder(tmp.path());
  // One buffer for all, as the index reads: a long file before a short one leaves no tail.
  std::string bytes = "left over from before";
  for (const Row& row : rows) {
    const auto version = folder.read(tmp.at(row.name), bytes);
    ASSERT_TRUE(version) << row.name;
    EXPECT_EQ(bytes, row.content) << row.name;
    EXPECT_EQ(*version, fileVersionOf(tmp.at(row.name)).value().value()) << row.name;
    EXPECT_EQ(folder.versionOf(tmp.at(row.name)), version) << row.name;
  }
}

TEST(FolderFiles, WhatCannotBeReadGivesNothing) {
  testing::TempFolder tmp;
  tmp.put("a.txt", "text");
  std::string bytes;
  FolderFiles folder(tmp.path());
  EXPECT_FALSE(folder.read(tmp.at("missing.txt"), bytes));
  EXPECT_FALSE(folder.versionOf(tmp.at("missing.txt")));

  FolderFiles gone(tmp.at("no-such-folder"));
  EXPECT_FALSE(gone.read(tmp.at("no-such-folder/a.txt"), bytes));
  EXPECT_FALSE(gone.versionOf(tmp.at("no-such-folder/a.txt")));

  // A failing read, as a broken device gives it.
  for (std::uint64_t call = 1; call <= 3; ++call) {
    ScopedFileFault fault(call, EIO);
    EXPECT_FALSE(folder.read(tmp.at("a.txt"), bytes)) << "call " << call;
    EXPECT_TRUE(fault.fired()) << "call " << call;
  }
}

#ifdef __linux__
// A file whose size says nothing of its bytes (as a file still being written may): all of
// them are read all the same.
TEST(FolderFiles, AFileLongerThanItsSizeSaysIsReadToItsEnd) {
  FolderFiles proc("/proc/self");
  std::string bytes;
  ASSERT_TRUE(proc.read("/proc/self/status", bytes));
  EXPECT_NE(bytes.find("VmRSS"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\n');
}
#endif

}  // namespace
}  // namespace tomeliq
