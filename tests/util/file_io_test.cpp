/*
 * Exercises the file helpers on real files in a temporary folder: whole and piecewise reads,
 * atomic writes, exclusive creation, moves, folder creation and listing. Failures that a disk
 * rarely gives are made through the fault hook, which is asked about file calls and answers 0 to
 * let one pass or an errno to fail it. The tests that fail every call in turn first run the
 * operation once to count its calls, then repeat it with call 1, 2 and so on failing.
 */
#include "util/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "util/file_fault.h"

namespace tomeliq {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

class FileIoTest : public ::testing::Test {
 protected:
  // The modes expected below depend on the umask: with 022, a file asked for with 0666 comes out
  // as 0644 and a folder asked for with 0777 as 0755. The umask belongs to the whole process, so
  // TearDown puts the old one back.
  void SetUp() override { oldMask_ = ::umask(022); }
  void TearDown() override { ::umask(oldMask_); }
  TempFolder dir;

 private:
  mode_t oldMask_ = 0;
};

TEST(FileError, ReadsOperationPathAndSystemReason) {
  EXPECT_EQ(fileError("open", "/a/2026/1220.txt", EACCES).message, "open /a/2026/1220.txt: Permission denied");
  EXPECT_EQ(fileError("rename", "/a/x", "/a/y", ENOSPC).message, "rename /a/x /a/y: No space left on device");
}

TEST(FileError, TellsTheKindOfFailureFromTheErrorNumber) {
  // EACCES, EPERM and EROFS share one kind, and ENOTDIR counts as notFound just as ENOENT does.
  // Both forms of fileError, with one path and with two, must agree on each row.
  const struct {
    int errnum;
    ErrorKind kind;
  } rows[] = {
      {ENOENT, ErrorKind::notFound}, {EEXIST, ErrorKind::nameTaken}, {EACCES, ErrorKind::readOnly},
      {EPERM, ErrorKind::readOnly},  {EROFS, ErrorKind::readOnly},   {ENOSPC, ErrorKind::io},
      {EIO, ErrorKind::io},          {ENOTDIR, ErrorKind::notFound},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(fileError("open", "/a", row.errnum).kind, row.kind) << row.errnum;
    EXPECT_EQ(fileError("rename", "/a", "/b", row.errnum).kind, row.kind) << row.errnum;
  }
}

TEST_F(FileIoTest, ReadFileGivesExactBytesOrTheSystemError) {
  // The length 7 is needed, as the literal alone would end at the embedded NUL. The CR LF pair
  // must come back untranslated, and 0xff is not valid UTF-8, so the content cannot be treated as
  // text.
  const std::string bytes("a\r\nb\0c\xff", 7);
  dir.put("f.txt", bytes);
  EXPECT_EQ(readFile(dir.at("f.txt")).value(), bytes);
  dir.put("empty.txt", "");
  EXPECT_EQ(readFile(dir.at("empty.txt")).value(), "");

  auto missing = readFile(dir.at("none.txt"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "open " + dir.at("none.txt") + ": No such file or directory");
  EXPECT_TRUE(missing.error().is(ErrorKind::notFound));
}

TEST_F(FileIoTest, ReadFileReadsLargeFilesWhole) {
  std::string big(3 * 1024 * 1024 + 17, 'x');
  // The changing letters reveal a piece that is lost, repeated or misplaced, which equal bytes
  // would hide: offset 0 gets 'a', offset 4093 gets 'l' (4093 % 26 = 11).
  for (std::size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>('a' + i % 26);
  dir.put("big.txt", big);
  EXPECT_EQ(readFile(dir.at("big.txt")).value(), big);
}

// A file that another program lengthens or shortens once it is open is read to its end as it
// then stands, and a read failure is the system's error, whatever the read it meets.
TEST_F(FileIoTest, ReadFileReadsToTheEndOfAFileChangedWhileOpen) {
  const std::string start(100 * 1024, 's');
  struct Row {
    const char* what;
    std::string added;          // appended at the first read
    std::size_t cutTo;          // else the length it is cut to there (npos: left)
    std::uint64_t failingRead;  // the read that fails with EIO (0: none)
  };
  const Row rows[] = {
      {"left as it is", "", std::string::npos, 0},
      {"a few bytes longer", "tail", std::string::npos, 0},
      {"longer by more than one piece", std::string(40 * 1024 + 5, 't'), std::string::npos, 0},
      {"shorter", "", 1000, 0},
      {"failing at the first read", "", std::string::npos, 1},
      {"failing once the length is read", "", std::string::npos, 2},
      {"failing past the first piece added", std::string(40 * 1024, 't'), std::string::npos, 3},
  };
  for (const Row& row : rows) {
    dir.put("f.txt", start);
    const std::string path = dir.at("f.txt");
    std::uint64_t reads = 0;
    setFileFaultHook([&](FileCall call, std::string_view at) {
      // Other calls and other paths pass uncounted, so failingRead numbers the reads of this file
      // alone.
      if (call != FileCall::read || at != path) return 0;
      // Changing the file from inside the hook places the change after the open and at a known
      // read, with no second thread or timing involved.
      if (++reads == 1) {
        if (!row.added.empty()) dir.put("f.txt", start + row.added);
        if (row.cutTo != std::string::npos) {
          EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(row.cutTo)), 0);
        }
      }
      // The change comes before the failure: the last row adds 40 KiB at read 1, lets read 2 pass
      // and fails at read 3.
      return reads == row.failingRead ? EIO : 0;
    });
    // The old content must be replaced, not appended to; if it stayed, the size check below would
    // fail.
    std::string content = "left over from before";
    const Status read = readFileInto(path, content);
    // The hook refers to locals of this loop, and a failed ASSERT returns from the test, so it has
    // to be cleared before the checks.
    setFileFaultHook({});
    if (row.failingRead != 0) {
      ASSERT_FALSE(read) << row.what;
      EXPECT_EQ(read.error().message, "read " + path + ": Input/output error") << row.what;
      continue;
    }
    ASSERT_TRUE(read) << row.what << ": " << read.error().message;
    const std::string want = row.cutTo != std::string::npos ? start.substr(0, row.cutTo) : start + row.added;
    EXPECT_EQ(content.size(), want.size()) << row.what;
    EXPECT_TRUE(content == want) << row.what;
  }
}

TEST_F(FileIoTest, ReadFileInPiecesGivesEveryByteOnceAndStopsWhenAsked) {
  std::string big(200 * 1024 + 3, 'x');
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  dir.put("big.txt", big);
  std::string seen;
  std::size_t pieces = 0;
  ASSERT_TRUE(readFileInPieces(dir.at("big.txt"), [&](std::string_view piece) {
    EXPECT_LE(piece.size(), 64u * 1024);
    seen.append(piece);
    ++pieces;
    return true;
  }));
  EXPECT_EQ(seen, big);
  // 204803 bytes in pieces of at most 65536 need at least four: three full ones and 8195 bytes
  // more. A larger number is fine, since pieces may be shorter.
  EXPECT_GE(pieces, 4u);

  pieces = 0;
  // The callback gives true for piece 1 and false for piece 2. Being told to stop is a success,
  // not an error, and no third piece may follow.
  ASSERT_TRUE(readFileInPieces(dir.at("big.txt"), [&](std::string_view) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2u);

  auto missing = readFileInPieces(dir.at("none.txt"), [](std::string_view) { return true; });
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "open " + dir.at("none.txt") + ": No such file or directory");
}

TEST_F(FileIoTest, AtomicWriteCreatesWith0644AndLeavesNoTemporaryFile) {
  ASSERT_TRUE(writeFileAtomic(dir.at("new.txt"), "本文"));
  EXPECT_EQ(dir.read("new.txt"), "本文");
  EXPECT_EQ(dir.mode("new.txt"), 0644u);
  EXPECT_EQ(dir.names(), Names{"new.txt"});
}

TEST_F(FileIoTest, AtomicWriteReplacesAndKeepsPermissions) {
  dir.put("f.txt", "old old old");
  // A new file would get 0644 here, so finding 0600 after the write shows that the mode was
  // carried over from the file replaced.
  ASSERT_EQ(::chmod(dir.at("f.txt").c_str(), 0600), 0);
  ASSERT_TRUE(writeFileAtomic(dir.at("f.txt"), "new"));
  EXPECT_EQ(dir.read("f.txt"), "new");
  EXPECT_EQ(dir.mode("f.txt"), 0600u);
  EXPECT_EQ(dir.names(), Names{"f.txt"});
}

TEST_F(FileIoTest, AtomicWriteIntoMissingFolderNamesTheTemporaryFileRefused) {
  auto written = writeFileAtomic(dir.at("no/f.txt"), "x");
  ASSERT_FALSE(written);
  // The open that fails is that of the temporary file beside the target, so the message names it
  // and not f.txt. Only the start and the end of that name are fixed; the part between is left
  // open.
  EXPECT_TRUE(written.error().message.starts_with("open " + dir.at("no/.tomeliq-"))) << written.error().message;
  EXPECT_TRUE(written.error().message.ends_with(".tmp: No such file or directory")) << written.error().message;
  EXPECT_EQ(dir.names(), Names{});
}

// Fails each file call of one atomic write in turn; after each failure the file holds the
// whole old or the whole new text and nothing else is left in the folder.
TEST_F(FileIoTest, AtomicWriteFailingAtAnyCallKeepsOneWholeVersion) {
  const std::string oldText = "old text\n", newText = "new text, longer than the old one\n";
  dir.put("f.txt", oldText);
  std::uint64_t total = 0;
  {
    // Calls are numbered from 1, so 0 fails none of them and the object only counts. The block
    // ends it before the loop sets up faults of its own.
    ScopedFileFault counter(0, 0);
    ASSERT_TRUE(writeFileAtomic(dir.at("f.txt"), newText));
    total = counter.calls();
  }
  ASSERT_GE(total, 6u);  // stat, open, write, fsync, close, rename, and the folder's flush
  for (std::uint64_t n = 1; n <= total; ++n) {
    // The old text is put back each round, because a failure after the rename can leave the new
    // text in place.
    dir.put("f.txt", oldText);
    Status written;
    {
      ScopedFileFault fault(n, EIO);
      written = writeFileAtomic(dir.at("f.txt"), newText);
      // Shows that call n was really reached, so the error checked below comes from the injected
      // fault.
      ASSERT_TRUE(fault.fired()) << "call " << n;
    }
    // A failure after the rename must be reported as well, even though the new text can then
    // already be read.
    ASSERT_FALSE(written) << "call " << n;
    EXPECT_NE(written.error().message.find(": Input/output error"), std::string::npos) << written.error().message;
    const std::string now = dir.read("f.txt");
    EXPECT_TRUE(now == oldText || now == newText) << "call " << n << " left: " << now;
    EXPECT_EQ(dir.names(), Names{"f.txt"}) << "call " << n;
  }
}

TEST_F(FileIoTest, CreateExclusiveNeverReplaces) {
  auto created = createFileExclusive(dir.at("a.txt"), "first");
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, Placement::placed);
  EXPECT_EQ(dir.mode("a.txt"), 0644u);

  auto again = createFileExclusive(dir.at("a.txt"), "second");
  // A taken name is an ordinary outcome: the Result holds a value, and its Placement tells that
  // nothing was written. Callers that test only for an error would miss it.
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, Placement::nameTaken);
  EXPECT_EQ(dir.read("a.txt"), "first");
  EXPECT_EQ(dir.names(), Names{"a.txt"});
}

TEST_F(FileIoTest, CreateExclusiveFailingAtAnyCallLeavesNothingOrTheWholeFile) {
  std::uint64_t total = 0;
  {
    ScopedFileFault counter(0, 0);
    ASSERT_TRUE(createFileExclusive(dir.at("c.txt"), "content"));
    total = counter.calls();
  }
  // Each round must start without c.txt, which the counting run and some failing rounds leave
  // behind. With the file there, the create could answer nameTaken, which is no error, and the
  // round would fail.
  for (std::uint64_t n = 1; n <= total; ++n) {
    ::unlink(dir.at("c.txt").c_str());
    ScopedFileFault fault(n, ENOSPC);
    auto created = createFileExclusive(dir.at("c.txt"), "content");
    ASSERT_FALSE(created) << "call " << n;
    const Names left = dir.names();
    // A file with part of the content, or a temporary file left over, satisfies neither side.
    EXPECT_TRUE(left.empty() || (left == Names{"c.txt"} && dir.read("c.txt") == "content")) << "call " << n;
  }
}

TEST_F(FileIoTest, MoveNoReplace) {
  dir.put("a.txt", "A");
  auto moved = moveNoReplace(dir.at("a.txt"), dir.at("b.txt"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, Placement::placed);
  EXPECT_EQ(dir.names(), (Names{"b.txt"}));
  EXPECT_EQ(dir.read("b.txt"), "A");

  dir.put("c.txt", "C");
  auto taken = moveNoReplace(dir.at("b.txt"), dir.at("c.txt"));
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, Placement::nameTaken);
  EXPECT_EQ(dir.read("b.txt"), "A");
  EXPECT_EQ(dir.read("c.txt"), "C");

  auto missing = moveNoReplace(dir.at("none.txt"), dir.at("d.txt"));
  // Unlike a taken target, a missing source is an error.
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message,
            "rename " + dir.at("none.txt") + " " + dir.at("d.txt") + ": No such file or directory");
}

// File systems without a no-replace rename answer EINVAL; the link-and-unlink fallback must
// give the same outcomes.
TEST_F(FileIoTest, MoveNoReplaceFallbackWithoutRenameFlag) {
  setFileFaultHook([](FileCall call, std::string_view) { return call == FileCall::rename ? EINVAL : 0; });
  dir.put("a.txt", "A");
  dir.put("c.txt", "C");
  auto moved = moveNoReplace(dir.at("a.txt"), dir.at("b.txt"));
  auto taken = moveNoReplace(dir.at("b.txt"), dir.at("c.txt"));
  auto created = createFileExclusive(dir.at("c.txt"), "other");
  setFileFaultHook({});

  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, Placement::placed);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, Placement::nameTaken);
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, Placement::nameTaken);
  // That a.txt is gone shows the fallback finished both halves: the new name was linked and the
  // old one removed.
  EXPECT_EQ(dir.names(), (Names{"b.txt", "c.txt"}));
  EXPECT_EQ(dir.read("b.txt"), "A");
  EXPECT_EQ(dir.read("c.txt"), "C");
}

TEST_F(FileIoTest, MoveFallbackUndoesTheLinkWhenTheOldNameCannotGo) {
  setFileFaultHook([](FileCall call, std::string_view) {
    // EINVAL forces the fallback, then EACCES keeps it from removing the old name. The hook
    // refuses every unlink it is asked about, so the undo has to remove b.txt by a call that does
    // not ask it.
    if (call == FileCall::rename) return EINVAL;
    return call == FileCall::unlink ? EACCES : 0;
  });
  dir.put("a.txt", "A");
  auto moved = moveNoReplace(dir.at("a.txt"), dir.at("b.txt"));
  setFileFaultHook({});
  ASSERT_FALSE(moved);
  // Without the undo the one file would be left under both names.
  EXPECT_EQ(dir.names(), Names{"a.txt"});
}

TEST_F(FileIoTest, MakeDirsCreatesEveryMissingFolder) {
  ASSERT_TRUE(makeDirs(dir.at("a/b/c")));
  EXPECT_EQ(dir.mode("a"), 0755u);
  EXPECT_EQ(dir.mode("a/b/c"), 0755u);
  EXPECT_TRUE(makeDirs(dir.at("a/b/c")));  // already there
  EXPECT_TRUE(makeDirs(dir.at("a/b/c/")));

  dir.put("file", "x");
  // The two cases fail at different calls, as the messages show: below a plain file the stat
  // itself fails, while on the plain file the error is reported under mkdir.
  auto blocked = makeDirs(dir.at("file/sub"));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message, "stat " + dir.at("file/sub") + ": Not a directory");
  auto onFile = makeDirs(dir.at("file"));
  ASSERT_FALSE(onFile);
  EXPECT_EQ(onFile.error().message, "mkdir " + dir.at("file") + ": Not a directory");
}

TEST_F(FileIoTest, ListDirSortsByBytesAndTellsFoldersApart) {
  for (const char* name : {"b", "a", "B", "\xc3\xa9", "1", ".hidden", "a-x"}) dir.put(name, "");
  dir.mkdir("2026");
  // A link to a folder counts as a folder. A link to nothing is still listed, as no folder, and
  // must not make the whole listing fail.
  ASSERT_EQ(::symlink(dir.at("2026").c_str(), dir.at("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.at("none").c_str(), dir.at("dangling").c_str()), 0);

  auto listing = listDir(dir.path());
  ASSERT_TRUE(listing);
  // There are two layers: the outer one tells of an error, the inner one whether the folder exists
  // at all.
  ASSERT_TRUE(*listing);
  Names names;
  Names folders;
  for (const DirEntry& e : **listing) {
    names.push_back(e.name);
    if (e.isDir) folders.push_back(e.name);
  }
  // Bytes compare as unsigned: 'B' (0x42) precedes 'a' (0x61), and 0xc3 comes last, where a signed
  // char would put it first.
  EXPECT_EQ(names, (Names{".hidden", "1", "2026", "B", "a", "a-x", "b", "dangling", "link", "\xc3\xa9"}));
  EXPECT_EQ(folders, (Names{"2026", "link"}));
}

// Long names that share their first bytes must still come out in full byte order.
TEST_F(FileIoTest, ListDirOrdersNamesWithACommonPrefix) {
  // Six names share the eight bytes "1220-abc", so comparing just those would leave them tied.
  // Further down, '-' (0x2d) < '.' (0x2e) < '0' (0x30) puts "1220.txt" after them and before
  // "12200".
  const Names want = {"1220-abc",     "1220-abc.txt", "1220-abcA", "1220-abcd", "1220-abcd-x",
                      "1220-abc\xff", "1220.txt",     "12200",     "1221",      "\xe6\x97\xa5"};
  // Created in reverse, so a listing that merely follows creation order cannot pass.
  for (auto it = want.rbegin(); it != want.rend(); ++it) dir.put(*it, "");
  auto listing = listDir(dir.path());
  ASSERT_TRUE(listing && *listing);
  Names names;
  for (const DirEntry& e : **listing) names.push_back(e.name);
  EXPECT_EQ(names, want);
}

TEST_F(FileIoTest, ListDirMissingIsNothingAndAFileIsAnError) {
  auto missing = listDir(dir.at("none"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  auto missingParent = listDir(dir.at("none/2026"));
  ASSERT_TRUE(missingParent);
  EXPECT_FALSE(*missingParent);

  dir.put("2026", "not a folder");
  // ENOTDIR has the kind notFound, as the table above shows, yet here it must stay an error.
  // Treating every notFound as a missing folder would hide a plain file standing in its place.
  auto file = listDir(dir.at("2026"));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message, "open " + dir.at("2026") + ": Not a directory");
}

}  // namespace
}  // namespace tomeliq
