// Windows counterparts of the POSIX write-safety cases: the read-only attribute, hidden
// temporary files, hard links, and the sweep of killed writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "util/file_fault.h"
#include "util/bytes_hash.h"
#include "util/file_io.h"
#include "util/leftover_names.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

std::string errorOf(const Status& s) { return s ? std::string() : s.error().message; }
DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toWide(path).c_str()); }

TEST(FileSafetyOnWindows, ReadOnlyAttributeIsRefusedWithTheSystemsText) {
  TempFolder dir;
  dir.put("f.txt", "kept");
  ASSERT_TRUE(SetFileAttributesW(toWide(dir.at("f.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string refusal = "open " + dir.at("f.txt") + ": " + windowsErrorText(ERROR_ACCESS_DENIED);
  EXPECT_EQ(errorOf(writeFileAtomic(dir.at("f.txt"), "new")), refusal);
  EXPECT_EQ(errorOf(requireWritable(dir.at("f.txt"))), refusal);
  EXPECT_EQ(dir.read("f.txt"), "kept");
  EXPECT_EQ(dir.names(), Names{"f.txt"});
  SetFileAttributesW(toWide(dir.at("f.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(errorOf(requireWritable(dir.at("f.txt"))), "");
}

TEST(FileSafetyOnWindows, TemporaryFilesAreHiddenAndTheReportIsNot) {
  TempFolder dir;
  std::vector<DWORD> seen;
  setFileFaultHook([&](FileCall call, std::string_view path) {
    if (call == FileCall::write && path.find(".tomeliq-") != std::string_view::npos) {
      seen.push_back(attributesOf(std::string(path)));
    }
    return 0;
  });
  const Status created = writeFileAtomic(dir.at("new.txt"), "a");
  const Status replaced = writeFileAtomic(dir.at("new.txt"), "b");
  const auto placed = createFileExclusive(dir.at("other.txt"), "c");
  setFileFaultHook({});
  ASSERT_EQ(errorOf(created), "");
  ASSERT_EQ(errorOf(replaced), "");
  ASSERT_TRUE(placed);
  ASSERT_EQ(seen.size(), 3u);
  for (const DWORD a : seen) EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN)) << a;
  for (const char* name : {"new.txt", "other.txt"}) EXPECT_FALSE(attributesOf(dir.at(name)) & FILE_ATTRIBUTE_HIDDEN) << name;
  EXPECT_EQ(dir.read("new.txt"), "b");
}

TEST(FileSafetyOnWindows, RefusedTemporaryFileIsNamedNotTheTarget) {
  TempFolder dir;
  dir.put("f.txt", "kept");
  for (const FileCall call : {FileCall::open, FileCall::write, FileCall::sync, FileCall::close}) {
    setFileFaultHook([call](FileCall c, std::string_view path) {
      return c == call && path.find("\\.tomeliq-") != std::string_view::npos ? ENOSPC : 0;
    });
    const std::string failed = errorOf(writeFileAtomic(dir.at("f.txt"), "x"));
    setFileFaultHook({});
    EXPECT_NE(failed.find(" " + dir.at(".tomeliq-")), std::string::npos) << fileCallName(call) << ": " << failed;
    EXPECT_EQ(dir.read("f.txt"), "kept");
    EXPECT_EQ(dir.names(), Names{"f.txt"});
  }
}

TEST(FileSafetyOnWindows, WriteOfAHardLinkedFileKeepsEveryLink) {
  TempFolder dir;
  const std::string oldText = "old text, longer than the new\r\n", newText = "new\r\n";
  auto setUp = [&] {
    DeleteFileW(toWide(dir.at("b.txt")).c_str());
    dir.put("a.txt", oldText);
    ASSERT_TRUE(CreateHardLinkW(toWide(dir.at("b.txt")).c_str(), toWide(dir.at("a.txt")).c_str(), nullptr));
  };
  setUp();
  std::uint64_t total = 0;
  {
    ScopedFileFault counter(0, 0);
    ASSERT_EQ(errorOf(writeFileAtomic(dir.at("a.txt"), newText)), "");
    total = counter.calls();
  }
  EXPECT_EQ(dir.read("b.txt"), newText);
  EXPECT_EQ(dir.names(), (Names{"a.txt", "b.txt"}));
  for (std::uint64_t n = 1; n <= total; ++n) {
    setUp();
    Status written;
    {
      ScopedFileFault fault(n, EIO);
      written = writeFileAtomic(dir.at("a.txt"), newText);
    }
    const std::string now = dir.read("a.txt");
    EXPECT_TRUE(written ? now == newText : now == oldText) << "call " << n << " left: " << now;
    EXPECT_EQ(dir.read("b.txt"), now) << "call " << n;
    EXPECT_EQ(dir.names(), (Names{"a.txt", "b.txt"})) << "call " << n;
  }
}

TEST(FileSafetyOnWindows, WriteThroughASymbolicLinkReplacesItsTarget) {
  TempFolder dir;
  dir.put("elsewhere/real.txt", "old");
  dir.mkdir("year");
  if (!CreateSymbolicLinkW(toWide(dir.at("year/1220.txt")).c_str(), toWide(dir.at("elsewhere/real.txt")).c_str(), 0)) {
    GTEST_SKIP() << "no symbolic links here: " << windowsErrorText(GetLastError());
  }
  {
    // Wine 8 makes the link but names the link itself as its final path.
    const HANDLE h = CreateFileW(toWide(dir.at("year/1220.txt")).c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    wchar_t final[MAX_PATH] = {};
    const DWORD n = GetFinalPathNameByHandleW(h, final, MAX_PATH, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || toUtf8(final).find("real.txt") == std::string::npos) {
      GTEST_SKIP() << "this system does not resolve symbolic links to their targets";
    }
  }
  ASSERT_EQ(errorOf(writeFileAtomic(dir.at("year/1220.txt"), "new")), "");
  EXPECT_TRUE(attributesOf(dir.at("year/1220.txt")) & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(dir.read("elsewhere/real.txt"), "new");
  EXPECT_EQ(dir.names("elsewhere"), Names{"real.txt"});
}

TEST(FileSafetyOnWindows, SweepRemovesTheLeftoversOfEndedWritersOnly) {
  TempFolder dir;
  const std::uint64_t self = GetCurrentProcessId();
  dir.put(temporaryName(0, 1), "no process has the number 0");
  dir.put(temporaryName(self, 2), "one of ours, in flight");
  dir.put(temporaryName(self, 3), "an earlier process with our number");
  const HANDLE h = CreateFileW(toWide(dir.at(temporaryName(self, 3))).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME longAgo{0x10000000, 0x01d00000};  // 2014
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &longAgo));
  CloseHandle(h);
  dir.put("1220.txt", "report");

  // A killed in-place rewrite of a hard-linked file, torn after its first bytes: the copy of
  // the old bytes comes back.
  dir.put("a.txt", "new whole text");
  ASSERT_TRUE(CreateHardLinkW(toWide(dir.at("b.txt")).c_str(), toWide(dir.at("a.txt")).c_str(), nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  const HANDLE a = CreateFileW(toWide(dir.at("a.txt")).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(GetFileInformationByHandle(a, &info));
  CloseHandle(a);
  const std::uint64_t number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  dir.put(keptCopyName(0, 4, number, hashBytes("new"), 14), "old whole textnew");

  ASSERT_EQ(errorOf(sweepLeftovers(dir.path())), "");
  EXPECT_EQ(dir.names(), (Names{temporaryName(self, 2), "1220.txt", "a.txt", "b.txt"}));
  EXPECT_EQ(dir.read("b.txt"), "old whole text");
}

}  // namespace
}  // namespace tomeliq
