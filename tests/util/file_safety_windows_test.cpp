// Windows counterparts of the POSIX write-safety cases: the read-only attribute, hidden
// temporary files, hard links, and the sweep of killed writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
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
// For a missing file this gives INVALID_FILE_ATTRIBUTES, which has every bit set, so a bare test
// for one attribute would come out true.
DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toWide(path).c_str()); }

// file_holder.exe holding `path` open for `ms` milliseconds; the file is held once this returns.
class FileHolder {
 public:
  // Starts the helper and returns only after it has reported over a pipe that the file is open.
  // Without that report the write under test could run before the hold began.
  FileHolder(const std::string& path, int ms) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program(self, n);
    // Cuts the test program's own path after its last backslash, so the helper is looked for
    // beside the test and not in the current folder.
    program.erase(program.find_last_of(L'\\') + 1);
    program += L"file_holder.exe";
    // Both paths are quoted because either may hold spaces. The string is not const, since
    // CreateProcessW may write into the command line it is given.
    std::wstring command = L"\"" + program + L"\" \"" + toWide(path) + L"\" " + std::to_wstring(ms);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    // The pipe was made with both ends inheritable; the child should get only the write end, as
    // its standard output.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process_);
    // The parent's copy of the write end must be closed before reading. Otherwise a helper that
    // exits without a word would leave the pipe open and ReadFile waiting forever.
    CloseHandle(writeEnd);
    if (!started) {
      CloseHandle(readEnd);
      throw std::runtime_error("cannot start file_holder.exe: " + windowsErrorText(GetLastError()));
    }
    // Only the process handle is needed later, to end the helper and wait for it.
    CloseHandle(process_.hThread);
    char line[4] = {};
    DWORD got = 0;
    // Exactly the four bytes "held" count as success; a closed pipe or other output means the file
    // isn't held.
    const bool held = ReadFile(readEnd, line, 4, &got, nullptr) && std::string(line, got) == "held";
    CloseHandle(readEnd);
    if (!held) throw std::runtime_error("file_holder.exe could not open " + path);
  }
  // Ends the helper even if its time isn't up. TerminateProcess returns before the process is
  // gone, so the wait is what makes sure that its hold on the file has ended.
  ~FileHolder() {
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hProcess);
  }
  // A copy would close the same process handle twice.
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

 private:
  PROCESS_INFORMATION process_{};
};

// Another program holds the report open without sharing its deletion while it is saved or
// moved: a short hold is waited out, a long one fails with the system's text and keeps the file.
TEST(FileSafetyOnWindows, SavesAndMovesWaitOutABriefHolderAndFailOnALongOne) {
  using namespace std::chrono;
  struct Row {
    const char* what;
    int holdMs;
    bool succeeds;
  };
  // 300 ms is meant to be outlasted by the retries and 10000 ms is not. Both a save and a move are
  // tried, as each ends in a rename that the holder blocks.
  for (const Row row : {Row{"save", 300, true}, Row{"save", 10000, false}, Row{"move", 300, true},
                        Row{"move", 10000, false}}) {
    SCOPED_TRACE(std::string(row.what) + " held for " + std::to_string(row.holdMs) + " ms");
    TempFolder dir;
    dir.put("0505-title.txt", "old text");
    const std::string report = dir.at("0505-title.txt");
    const std::string moved = dir.at("0505-renamed.txt");
    const bool save = std::string(row.what) == "save";
    const auto start = steady_clock::now();
    std::string error;
    {
      // The inner block ends the hold before the results are read, so the checks never meet a file
      // that is still in use.
      FileHolder holder(report, row.holdMs);
      if (save) {
        error = errorOf(writeFileAtomic(report, "new text"));
      } else {
        const auto placed = moveNoReplace(report, moved);
        error = placed ? std::string() : placed.error().message;
      }
    }
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start).count();
    if (row.succeeds) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(save ? dir.read("0505-title.txt") : dir.read("0505-renamed.txt"), save ? "new text" : "old text");
      // After a move only the new name may exist, and after a save only the old one, with no
      // temporary file beside it.
      EXPECT_EQ(dir.names(), Names{save ? "0505-title.txt" : "0505-renamed.txt"});
    } else {
      // The rename names both files and ends in the system's reason, as before the retries.
      EXPECT_TRUE(error.starts_with("rename ")) << error;
      EXPECT_NE(error.find(report), std::string::npos) << error;
      // Either of two system errors is accepted, since Windows may report a blocked rename as
      // access denied or as a sharing violation.
      EXPECT_TRUE(error.ends_with(": " + windowsErrorText(ERROR_ACCESS_DENIED)) ||
                  error.ends_with(": " + windowsErrorText(ERROR_SHARING_VIOLATION)))
          << error;
      // The helper holds for 10000 ms, so a call that simply waited for it would take longer than
      // this limit.
      EXPECT_LT(took, 9000) << "waited for the holder instead of giving up";
      EXPECT_EQ(dir.read("0505-title.txt"), "old text");
      EXPECT_EQ(dir.names(), Names{"0505-title.txt"});
    }
  }
}

TEST(FileSafetyOnWindows, ReadOnlyAttributeIsRefusedWithTheSystemsText) {
  TempFolder dir;
  dir.put("f.txt", "kept");
  ASSERT_TRUE(SetFileAttributesW(toWide(dir.at("f.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string refusal = "open " + dir.at("f.txt") + ": " + windowsErrorText(ERROR_ACCESS_DENIED);
  EXPECT_EQ(errorOf(writeFileAtomic(dir.at("f.txt"), "new")), refusal);
  EXPECT_EQ(errorOf(requireWritable(dir.at("f.txt"))), refusal);
  EXPECT_EQ(dir.read("f.txt"), "kept");
  EXPECT_EQ(dir.names(), Names{"f.txt"});
  // FILE_ATTRIBUTE_NORMAL clears the read-only attribute, and the same file must then pass, which
  // ties the refusals to the attribute.
  SetFileAttributesW(toWide(dir.at("f.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(errorOf(requireWritable(dir.at("f.txt"))), "");
}

TEST(FileSafetyOnWindows, TemporaryFilesAreHiddenAndTheReportIsNot) {
  TempFolder dir;
  std::vector<DWORD> seen;
  // The temporary file is gone by the time a write returns, so its attributes are read from inside
  // the write. Returning 0 lets every call go on.
  setFileFaultHook([&](FileCall call, std::string_view path) {
    if (call == FileCall::write && path.find(".tomeliq-") != std::string_view::npos) {
      seen.push_back(attributesOf(std::string(path)));
    }
    return 0;
  });
  // Three paths that need a temporary file: making a new file, replacing it, and creating one that
  // must not exist yet. Each should reach the hook with one write call, hence three entries below.
  const Status created = writeFileAtomic(dir.at("new.txt"), "a");
  const Status replaced = writeFileAtomic(dir.at("new.txt"), "b");
  const auto placed = createFileExclusive(dir.at("other.txt"), "c");
  // Taken off before the first ASSERT: a failed one leaves the test at once, and the hook would
  // keep a reference to the dead vector.
  setFileFaultHook({});
  ASSERT_EQ(errorOf(created), "");
  ASSERT_EQ(errorOf(replaced), "");
  ASSERT_TRUE(placed);
  ASSERT_EQ(seen.size(), 3u);
  // The invalid value is ruled out first because its bits include FILE_ATTRIBUTE_HIDDEN, so a
  // missing file would pass as hidden.
  for (const DWORD a : seen) EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_HIDDEN)) << a;
  for (const char* name : {"new.txt", "other.txt"}) EXPECT_FALSE(attributesOf(dir.at(name)) & FILE_ATTRIBUTE_HIDDEN) << name;
  EXPECT_EQ(dir.read("new.txt"), "b");
}

TEST(FileSafetyOnWindows, RefusedTemporaryFileIsNamedNotTheTarget) {
  TempFolder dir;
  dir.put("f.txt", "kept");
  for (const FileCall call : {FileCall::open, FileCall::write, FileCall::sync, FileCall::close}) {
    // The backslash in the pattern ties the match to a file name that begins with .tomeliq-, so
    // calls on f.txt itself aren't failed.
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
    // CreateHardLinkW refuses a name that exists, so b.txt goes first. On the first round there is
    // nothing to delete, and that failure is ignored.
    DeleteFileW(toWide(dir.at("b.txt")).c_str());
    dir.put("a.txt", oldText);
    ASSERT_TRUE(CreateHardLinkW(toWide(dir.at("b.txt")).c_str(), toWide(dir.at("a.txt")).c_str(), nullptr));
  };
  setUp();
  std::uint64_t total = 0;
  {
    // This run counts the calls and also checks the write that nothing disturbs; the loop then
    // fails each of those calls in turn.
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
    // The result and the content have to agree. A call whose failure the write can survive may end
    // in success, but then the new text must be complete.
    EXPECT_TRUE(written ? now == newText : now == oldText) << "call " << n << " left: " << now;
    // Equal text under both names shows that the file was rewritten in place; a rename over a.txt
    // would leave b.txt with the old text.
    EXPECT_EQ(dir.read("b.txt"), now) << "call " << n;
    EXPECT_EQ(dir.names(), (Names{"a.txt", "b.txt"})) << "call " << n;
  }
}

TEST(FileSafetyOnWindows, WriteThroughASymbolicLinkReplacesItsTarget) {
  TempFolder dir;
  dir.put("elsewhere/real.txt", "old");
  dir.mkdir("year");
  // Making a symbolic link needs a right that ordinary accounts often lack, so a refusal skips the
  // test and doesn't fail it.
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
    // Opening the link without FILE_FLAG_OPEN_REPARSE_POINT follows it, so the final path should
    // name real.txt. A length of 0 means the path couldn't be had at all.
    if (n == 0 || toUtf8(final).find("real.txt") == std::string::npos) {
      GTEST_SKIP() << "this system does not resolve symbolic links to their targets";
    }
  }
  ASSERT_EQ(errorOf(writeFileAtomic(dir.at("year/1220.txt"), "new")), "");
  // The name must still be a link afterwards; a rename onto it would have left a plain file there.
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
  // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs, so the content isn't opened for writing.
  const HANDLE h = CreateFileW(toWide(dir.at(temporaryName(self, 3))).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME longAgo{0x10000000, 0x01d00000};  // 2014
  // Only the last-write time is set back. The creation and access times stay recent, so the sweep
  // has to judge the file's age by its last write.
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
  // Windows gives the file number in two 32-bit halves; joined, they make the number by which the
  // sweep matches a kept copy to its file.
  const std::uint64_t number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  // The copy is the 14 old bytes followed by the 3 new ones, 17 in all, and the 14 in its name
  // marks the split.
  dir.put(keptCopyName(0, 4, number, stableHashBytes("new"), 14), "old whole textnew");

  ASSERT_EQ(errorOf(sweepLeftovers(dir.path())), "");
  // The leftover of process 0, the aged file with our number and the used copy are gone; our fresh
  // temporary file and the report stay.
  EXPECT_EQ(dir.names(), (Names{temporaryName(self, 2), "1220.txt", "a.txt", "b.txt"}));
  // Reading through b.txt shows that the old bytes went back into the shared file and not into a
  // new file named a.txt.
  EXPECT_EQ(dir.read("b.txt"), "old whole text");
}

}  // namespace
}  // namespace tomeliq
