/*
 * Checks the file helpers where Windows has its own behavior: error texts from the system, names
 * that differ only in letter case, UTF-8 names, drive letters and path forms. The tests work on
 * real files in a temporary folder, and each builds its own. As in the POSIX tests, injected
 * faults carry errno values, while real failures are compared with the system's text for a Windows
 * error code.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "util/file_fault.h"
#include "util/file_io.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

std::string systemText(DWORD code) { return windowsErrorText(code); }

TEST(FileIoOnWindows, ErrorsCarryTheSystemsOwnText) {
  TempFolder dir;
  auto missing = readFile(dir.at("none.txt"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "open " + dir.at("none.txt") + ": " + systemText(ERROR_FILE_NOT_FOUND));

  auto moved = moveNoReplace(dir.at("none.txt"), dir.at("d.txt"));
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message,
            "rename " + dir.at("none.txt") + " " + dir.at("d.txt") + ": " + systemText(ERROR_FILE_NOT_FOUND));

  // An injected fault reads as the C library's text for its errno value.
  dir.put("f.txt", "x");
  // Fails the first file call, which for readFile is the open, as the expected message shows. The
  // fault stays in place until the test ends, so checks that need working file calls belong above
  // it.
  ScopedFileFault fault(1, EIO);
  auto faulted = readFile(dir.at("f.txt"));
  ASSERT_FALSE(faulted);
  EXPECT_EQ(faulted.error().message, fileError("open", dir.at("f.txt"), EIO).message);
}

TEST(FileIoOnWindows, AtomicWriteCreatesAndReplacesJapaneseNames) {
  TempFolder dir;
  // Spelled as UTF-8 bytes, so the name does not depend on the character set the compiler assumes
  // for the source.
  const std::string name = "1220-\xE6\x97\xA5\xE5\xA0\xB1.txt";  // 日報
  ASSERT_TRUE(writeFileAtomic(dir.at(name), "first"));
  // The length 6 keeps the bytes from the NUL on. Writing in text mode would turn "\r\n" into
  // "\r\r\n", which the next check would catch.
  ASSERT_TRUE(writeFileAtomic(dir.at(name), std::string("a\r\nb\0c", 6)));
  EXPECT_EQ(readFile(dir.at(name)).value(), std::string("a\r\nb\0c", 6));
  EXPECT_EQ(dir.names(), Names{name});
}

TEST(FileIoOnWindows, AtomicWriteFailingAtAnyCallKeepsOneWholeVersion) {
  TempFolder dir;
  const std::string oldText = "old text\r\n", newText = "new text, longer than the old one\r\n";
  dir.put("f.txt", oldText);
  std::uint64_t total = 0;
  {
    ScopedFileFault counter(0, 0);
    ASSERT_TRUE(writeFileAtomic(dir.at("f.txt"), newText));
    total = counter.calls();
  }
  ASSERT_GE(total, 5u);  // stat, open, write, flush, close, rename
  for (std::uint64_t n = 1; n <= total; ++n) {
    // Each round needs the old text back, since an earlier one may have ended with the new text in
    // place.
    dir.put("f.txt", oldText);
    Status written;
    {
      ScopedFileFault fault(n, ENOSPC);
      written = writeFileAtomic(dir.at("f.txt"), newText);
      ASSERT_TRUE(fault.fired()) << "call " << n;
    }
    ASSERT_FALSE(written) << "call " << n;
    const std::string now = dir.read("f.txt");
    EXPECT_TRUE(now == oldText || now == newText) << "call " << n << " left: " << now;
    // The temporary file must be gone whichever call failed. Windows refuses to delete a file held
    // open without delete sharing, so cleaning up may depend on closing the handle first.
    EXPECT_EQ(dir.names(), Names{"f.txt"}) << "call " << n;
  }
}

TEST(FileIoOnWindows, MoveOntoATakenNameFailsAndLeavesBothFiles) {
  TempFolder dir;
  dir.put("1220-a.txt", "A");
  dir.put("1220-b.txt", "B");
  auto taken = moveNoReplace(dir.at("1220-a.txt"), dir.at("1220-b.txt"));
  // The streamed message is evaluated only when the assertion fails, so error() is not called on a
  // Result that holds a value.
  ASSERT_TRUE(taken) << taken.error().message;
  EXPECT_EQ(*taken, Placement::nameTaken);
  // The name is taken whatever its letter case.
  auto takenOtherCase = moveNoReplace(dir.at("1220-a.txt"), dir.at("1220-B.TXT"));
  ASSERT_TRUE(takenOtherCase) << takenOtherCase.error().message;
  EXPECT_EQ(*takenOtherCase, Placement::nameTaken);
  EXPECT_EQ(dir.names(), (Names{"1220-a.txt", "1220-b.txt"}));
  EXPECT_EQ(dir.read("1220-a.txt"), "A");
  EXPECT_EQ(dir.read("1220-b.txt"), "B");
}

TEST(FileIoOnWindows, RenameChangingOnlyLetterCaseSucceeds) {
  TempFolder dir;
  dir.put("1220-report.txt", "text");
  // Compared without letter case, the target is the source file itself. A plain check for whether
  // the target exists would answer nameTaken and make such a rename impossible.
  auto moved = moveNoReplace(dir.at("1220-report.txt"), dir.at("1220-Report.txt"));
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(*moved, Placement::placed);
  EXPECT_EQ(dir.names(), Names{"1220-Report.txt"});
  EXPECT_EQ(dir.read("1220-Report.txt"), "text");
}

TEST(FileIoOnWindows, CreateExclusiveNeverReplacesAnyLetterCase) {
  TempFolder dir;
  auto created = createFileExclusive(dir.at("12-\xE6\x9C\x88\xE5\xA0\xB1.md"), "first");  // 月報
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, Placement::placed);
  auto again = createFileExclusive(dir.at("12-\xE6\x9C\x88\xE5\xA0\xB1.MD"), "second");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, Placement::nameTaken);
  // The file keeps the spelling it was created with; the refused ".MD" leaves no trace.
  EXPECT_EQ(dir.names(), Names{"12-\xE6\x9C\x88\xE5\xA0\xB1.md"});
  EXPECT_EQ(dir.read("12-\xE6\x9C\x88\xE5\xA0\xB1.md"), "first");
}

TEST(FileIoOnWindows, MakeDirsAndListDir) {
  TempFolder dir;
  // The doubled slash and the "." part must add no folders of their own: the listing of "a" below
  // finds "b" as its only folder.
  ASSERT_TRUE(makeDirs(dir.path() + "/a//b/./c"));
  EXPECT_TRUE(makeDirs(dir.at("a/b/c")));  // already there
  for (const char* name : {"a-x", "\xE6\x97\xA5", "1", ".hidden"}) dir.put("a/" + std::string(name), "");
  auto listing = listDir(dir.at("a"));
  ASSERT_TRUE(listing && *listing);
  Names names;
  Names folders;
  for (const DirEntry& e : **listing) {
    names.push_back(e.name);
    if (e.isDir) folders.push_back(e.name);
  }
  EXPECT_EQ(names, (Names{".hidden", "1", "a-x", "b", "\xE6\x97\xA5"}));
  EXPECT_EQ(folders, Names{"b"});

  auto missing = listDir(dir.at("none/2026"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);

  dir.put("2026", "not a folder");
  auto file = listDir(dir.at("2026"));
  ASSERT_FALSE(file);
  // Only the operation and the path are fixed here; the system's reason is left open.
  EXPECT_EQ(file.error().message.rfind("open " + dir.at("2026") + ": ", 0), 0u) << file.error().message;
  auto blocked = makeDirs(dir.at("2026/sub"));
  EXPECT_FALSE(blocked);
  auto onFile = makeDirs(dir.at("2026"));
  ASSERT_FALSE(onFile);
  // The reason is that of the refused creation, where the POSIX test expects "Not a directory" for
  // the same case.
  EXPECT_EQ(onFile.error().message, "mkdir " + dir.at("2026") + ": " + systemText(ERROR_ALREADY_EXISTS));
}

TEST(FileIoOnWindows, MakeDirsOnADriveThatDoesNotExistFails) {
  const DWORD drives = GetLogicalDrives();
  char letter = 0;
  for (char c = 'Z'; c >= 'D'; --c) {
    // Bit 0 stands for A: and bit 25 for Z:, so D: is tested with 1 << 3. The search runs down
    // from Z: and does not try A: to C:.
    if (!(drives & (1u << (c - 'A')))) {
      letter = c;
      break;
    }
  }
  // The letter is still 0 if no drive from D: to Z: is free, and no usable path could be built
  // from it.
  ASSERT_NE(letter, 0) << "every drive letter is in use";
  const std::string folder = std::string(1, letter) + ":\\Reports\\DailyReport";
  auto made = makeDirs(folder);
  ASSERT_FALSE(made);
  // No parent of this path exists, not even the root, so a search upward for an existing folder
  // has to end with an error. The message may name any level, as long as it holds the drive root.
  EXPECT_NE(made.error().message.find(std::string(1, letter) + ":\\"), std::string::npos) << made.error().message;
}

}  // namespace
}  // namespace tomeliq
