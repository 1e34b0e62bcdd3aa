// Writes that must not lose or split a file: read-only files, linked files, killed writes and
// refused temporary files, on real files and as a real unprivileged user.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "unprivileged_run.h"
#include "util/bytes_hash.h"
#include "util/file_fault.h"
#include "util/file_io.h"
#include "util/leftover_names.h"

namespace tomeliq {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so no test sees files left in dir by
// another.
class FileSafetyTest : public ::testing::Test {
 protected:
  // With mask 022 the modes of newly made files don't depend on the shell that started the tests.
  // The mask belongs to the whole process, so the old one is kept and put back in TearDown.
  void SetUp() override { oldMask_ = ::umask(022); }
  void TearDown() override { ::umask(oldMask_); }

  // Uses lstat, so a symbolic link is described itself and not the file it points to; the S_ISLNK
  // checks depend on that. If lstat fails the test is marked failed but goes on with a zeroed
  // struct.
  [[nodiscard]] struct stat statOf(const std::string& rel) const {
    struct stat st {};
    EXPECT_EQ(::lstat(dir.at(rel).c_str(), &st), 0) << rel;
    return st;
  }

  TempFolder dir;

 private:
  mode_t oldMask_ = 0;
};

// Turns success into an empty string, so one comparison with "" or with a full message checks both
// the outcome and the text.
std::string errorOf(const Status& s) { return s ? std::string() : s.error().message; }

// Runs `write` in a child process that dies (as by kill -9) at its `callNumber`-th file call;
// 0 lets it finish.
void runKilledAt(std::uint64_t callNumber, const std::function<void()>& write) {
  // A real process is needed, since the sweep judges a leftover by the process number in its name.
  // The hook is set in the child's own memory and so never reaches the parent.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::uint64_t calls = 0;
    setFileFaultHook([&](FileCall, std::string_view) {
      // _exit runs no destructors and no exit handlers, so the write gets no chance to tidy up
      // after itself. The count is at least 1 here, which is why a callNumber of 0 never matches.
      if (++calls == callNumber) ::_exit(9);
      return 0;
    });
    // The child must leave by _exit even when the write finishes, or it would return into the test
    // runner and carry on with the tests a second time.
    write();
    ::_exit(0);
  }
  // Waiting also reaps the child, so its process number no longer belongs to a process when the
  // caller sweeps. Exit codes 9 and 0 are both accepted; only a death by signal, such as a crash
  // inside the write, fails here.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
}

// Measures how many file calls a write makes, so that a loop can then hit each of them by number.
// The write really happens, so the caller has to set its files up again afterwards.
std::uint64_t callsOf(const std::function<void()>& write) {
  ScopedFileFault counter(0, 0);
  write();
  return counter.calls();
}

TEST_F(FileSafetyTest, ReadOnlyFilesAreRefusedWithTheSystemsTextAndKept) {
  // None of these modes has a write bit: 0555 adds only execute, and 0000 takes reading away too.
  // A rename needs write permission on the folder alone, so the refusal has to come from a check
  // of the file itself.
  for (const unsigned mode : {0444u, 0400u, 0555u, 0000u}) {
    dir.put("f.txt", "kept");
    ASSERT_EQ(::chmod(dir.at("f.txt").c_str(), mode), 0);
    const std::string refusal = "open " + dir.at("f.txt") + ": Permission denied";
    EXPECT_EQ(errorOf(writeFileAtomic(dir.at("f.txt"), "new")), refusal) << std::oct << mode;
    EXPECT_EQ(errorOf(requireWritable(dir.at("f.txt"))), refusal) << std::oct << mode;
    ::chmod(dir.at("f.txt").c_str(), 0644);
    // Read only after the mode is back at 0644, because 0000 would refuse an ordinary user's read
    // as well.
    EXPECT_EQ(dir.read("f.txt"), "kept");
    EXPECT_EQ(dir.names(), Names{"f.txt"});
  }
  // The same file passes once its mode is 0644, so the refusals above came from the mode and not
  // from the path or the folder.
  EXPECT_EQ(errorOf(requireWritable(dir.at("f.txt"))), "");
}

// A folder the user may write, holding a file the user may not: the rename would go through,
// the file system's own check must not be skipped.
TEST_F(FileSafetyTest, AnotherUsersFileIsRefusedToAnUnprivilegedWriter) {
  if (!testing::canMakeOthersFiles()) GTEST_SKIP() << "needs root to make a file of another user";
  dir.put("own.txt", "mine");
  dir.put("theirs.txt", "theirs");
  // Only the folder and own.txt change hands. The unprivileged user can therefore create and
  // rename files here, while theirs.txt still belongs to the user running the test.
  testing::giveToUnprivileged(dir.path());
  testing::giveToUnprivileged(dir.at("own.txt"));
  ::chmod(dir.at("own.txt").c_str(), 0444);
  // The run hands back a single string, so the three outcomes are joined with "|" and compared
  // outside. An empty part would mean that the step succeeded.
  const std::string result = testing::runUnprivileged([&] {
    return errorOf(writeFileAtomic(dir.at("theirs.txt"), "x")) + "|" +
           errorOf(requireWritable(dir.at("theirs.txt"))) + "|" + errorOf(writeFileAtomic(dir.at("own.txt"), "x"));
  });
  const std::string theirs = "open " + dir.at("theirs.txt") + ": Permission denied";
  // The third part shows that owning a file is not enough: own.txt has mode 0444 and is refused
  // like the other user's file.
  EXPECT_EQ(result, theirs + "|" + theirs + "|open " + dir.at("own.txt") + ": Permission denied");
  EXPECT_EQ(dir.read("theirs.txt"), "theirs");
  EXPECT_EQ(dir.read("own.txt"), "mine");
  EXPECT_EQ(dir.names(), (Names{"own.txt", "theirs.txt"}));
}

TEST_F(FileSafetyTest, RefusedStepsNameTheFolderOrTheTemporaryFileNeverTheTarget) {
  dir.mkdir("year");
  dir.put("year/f.txt", "kept");
  testing::giveToUnprivileged(dir.path());
  testing::giveToUnprivileged(dir.at("year"));
  testing::giveToUnprivileged(dir.at("year/f.txt"));
  // Mode 0555 on the folder forbids new entries but leaves f.txt writable. This separates
  // requireReplaceable, which needs room for a temporary file, from requireWritable, which looks
  // at the file alone.
  ASSERT_EQ(::chmod(dir.at("year").c_str(), 0555), 0);
  const std::string error = testing::runUnprivileged([&] {
    return errorOf(writeFileAtomic(dir.at("year/f.txt"), "x")) + "|" + errorOf(requireReplaceable(dir.at("year/f.txt"))) +
           "|" + errorOf(requireWritable(dir.at("year/f.txt")));
  });
  ::chmod(dir.at("year").c_str(), 0755);
  // The folder that refused the new file is named, never the temporary file.
  const std::string refused = "create a file in " + dir.at("year") + ": Permission denied";
  // The expected text ends in "|" because the last part, from requireWritable, is empty.
  EXPECT_EQ(error, refused + "|" + refused + "|") << "the file itself may be written";
  EXPECT_EQ(dir.read("year/f.txt"), "kept");
  EXPECT_EQ(errorOf(requireReplaceable(dir.at("year/f.txt"))), "");

  // Each step of the temporary file, when refused, names it.
  for (const FileCall call : {FileCall::open, FileCall::write, FileCall::sync, FileCall::close}) {
    // A nonzero return makes that call fail with the given errno, and 0 lets it through. Matching
    // on the temporary name as well as the kind of call leaves calls on the folder and on the
    // target alone.
    setFileFaultHook([call](FileCall c, std::string_view path) {
      return c == call && path.find("/.tomeliq-") != std::string_view::npos ? ENOSPC : 0;
    });
    const std::string failed = errorOf(writeFileAtomic(dir.at("year/f.txt"), "x"));
    // This hook isn't tied to a scope, so it has to be taken off by hand before the checks and the
    // next round.
    setFileFaultHook({});
    EXPECT_NE(failed.find(" " + dir.at("year/.tomeliq-")), std::string::npos) << fileCallName(call) << ": " << failed;
    EXPECT_TRUE(failed.ends_with(".tmp: No space left on device")) << failed;
    // Even a failure as late as the close must remove the temporary file, or each refused save
    // would leave one behind.
    EXPECT_EQ(dir.names("year"), Names{"f.txt"});
  }
}

TEST_F(FileSafetyTest, WriteThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
  dir.put("elsewhere/real.txt", "old");
  ASSERT_EQ(::chmod(dir.at("elsewhere/real.txt").c_str(), 0640), 0);
  dir.mkdir("year");
  // A relative link is resolved from the folder that holds it, here year, not from the current
  // folder. The second link holds an absolute path to the first, so a write through 1221.txt has
  // to follow two links.
  ASSERT_EQ(::symlink("../elsewhere/real.txt", dir.at("year/1220.txt").c_str()), 0);
  ASSERT_EQ(::symlink(dir.at("year/1220.txt").c_str(), dir.at("year/1221.txt").c_str()), 0);  // a chain

  ASSERT_EQ(errorOf(writeFileAtomic(dir.at("year/1220.txt"), "new")), "");
  // Renaming a new file onto the name as given would put a plain file where the link was, and
  // real.txt would keep the old text.
  EXPECT_TRUE(S_ISLNK(statOf("year/1220.txt").st_mode));
  EXPECT_EQ(dir.read("elsewhere/real.txt"), "new");
  // With mask 022 an ordinary new file usually gets 0644, so 0640 shows that the mode was carried
  // over from the old file.
  EXPECT_EQ(dir.mode("elsewhere/real.txt"), 0640u);
  ASSERT_EQ(errorOf(writeFileAtomic(dir.at("year/1221.txt"), "newer")), "");
  EXPECT_TRUE(S_ISLNK(statOf("year/1221.txt").st_mode));
  EXPECT_EQ(dir.read("elsewhere/real.txt"), "newer");
  // Both folders are listed, since a temporary file could have been left beside the link or beside
  // its target.
  EXPECT_EQ(dir.names("year"), (Names{"1220.txt", "1221.txt"}));
  EXPECT_EQ(dir.names("elsewhere"), Names{"real.txt"});

  ASSERT_EQ(::chmod(dir.at("elsewhere/real.txt").c_str(), 0444), 0);
  // The missing permission is the target's, but the message names the link, the path the caller
  // passed in.
  EXPECT_EQ(errorOf(writeFileAtomic(dir.at("year/1220.txt"), "x")),
            "open " + dir.at("year/1220.txt") + ": Permission denied");
  EXPECT_EQ(dir.read("elsewhere/real.txt"), "newer");
}

TEST_F(FileSafetyTest, WriteOfAHardLinkedFileKeepsEveryLink) {
  // The old text is longer so that a rewrite in place that forgot to cut the file would leave a
  // visible tail.
  dir.put("a.txt", "old text, longer than the new");
  ASSERT_EQ(::chmod(dir.at("a.txt").c_str(), 0640), 0);
  dir.mkdir("other");
  ASSERT_EQ(::link(dir.at("a.txt").c_str(), dir.at("b.txt").c_str()), 0);
  ASSERT_EQ(::link(dir.at("a.txt").c_str(), dir.at("other/c.txt").c_str()), 0);
  // The inode number shows whether the file was rewritten in place. A rename would give b.txt a
  // new inode and leave a.txt and other/c.txt with the old text.
  const ino_t ino = statOf("a.txt").st_ino;

  ASSERT_EQ(errorOf(writeFileAtomic(dir.at("b.txt"), "new")), "");
  for (const char* name : {"a.txt", "b.txt", "other/c.txt"}) {
    EXPECT_EQ(dir.read(name), "new") << name;
    EXPECT_EQ(statOf(name).st_ino, ino) << name;
  }
  EXPECT_EQ(statOf("a.txt").st_nlink, 3u);
  EXPECT_EQ(dir.mode("a.txt"), 0640u);
  EXPECT_EQ(dir.names(), (Names{"a.txt", "b.txt", "other"}));
}

// Fails each call of a hard-linked write in turn: both names always show one whole version,
// and nothing is left beside them.
TEST_F(FileSafetyTest, HardLinkedWriteFailingAtAnyCallKeepsOneWholeVersion) {
  // 30 bytes against 9: new bytes written over the old without the final cut would leave 21 old
  // bytes at the end, which matches neither text.
  const std::string oldText = "old text, longer than the new\n", newText = "new text\n";
  // b.txt is unlinked first because link refuses a name that exists, and so that a.txt and b.txt
  // start each round as two names of one file.
  auto setUp = [&] {
    ::unlink(dir.at("b.txt").c_str());
    dir.put("a.txt", oldText);
    ASSERT_EQ(::link(dir.at("a.txt").c_str(), dir.at("b.txt").c_str()), 0);
  };
  setUp();
  const std::uint64_t total = callsOf([&] { ASSERT_TRUE(writeFileAtomic(dir.at("a.txt"), newText)); });
  // A floor on the count keeps the loop below from passing with hardly any calls tried, for
  // instance if the hook stopped seeing them.
  ASSERT_GE(total, 12u);
  for (std::uint64_t n = 1; n <= total; ++n) {
    setUp();
    Status written;
    {
      // The inner scope ends the fault before the checks read the files back.
      ScopedFileFault fault(n, EIO);
      written = writeFileAtomic(dir.at("a.txt"), newText);
    }
    const std::string now = dir.read("a.txt");
    if (!written) {
      EXPECT_TRUE(written.error().message.ends_with(": Input/output error")) << written.error().message;
    }
    EXPECT_TRUE(now == oldText || now == newText) << "call " << n << " left: " << now;
    // A write may still succeed although one of its calls failed, so success isn't ruled out for
    // any n. What must hold is that the result and the content agree: success means new text, an
    // error means old text.
    EXPECT_TRUE(written ? now == newText : now == oldText) << "call " << n;
    EXPECT_EQ(dir.read("b.txt"), now) << "call " << n;
    // Two links show that the names still share one file, and not merely two files with equal
    // text.
    EXPECT_EQ(statOf("a.txt").st_nlink, 2u) << "call " << n;
    EXPECT_EQ(dir.names(), (Names{"a.txt", "b.txt"})) << "call " << n;
  }
}

// A replace that asks before its rename: a plain file is asked once the new bytes sit whole in
// a hidden file beside it, a linked one before anything is written; only a yes replaces, and a
// no or an error leaves the old bytes under every name and nothing beside them.
TEST_F(FileSafetyTest, AReplaceAskedFirstGoesOnOnlyOnAYes) {
  const std::string oldText = "old text\n", newText = "new text, longer than the old\n";
  struct Row {
    const char* what;
    bool linked;
    std::function<Result<bool>()> answer;
    // An error from the question must come out of the write unchanged, with no prefix. A plain no
    // is not an error: it gives success with the value false.
    std::string error;  // the write's error; empty: none
    bool replaced;
  };
  const Row rows[] = {
      {"plain, yes", false, [] { return Result<bool>(true); }, "", true},
      {"plain, no", false, [] { return Result<bool>(false); }, "", false},
      {"plain, error", false, [] { return Result<bool>(fail(ErrorKind::io, "読めません")); }, "読めません", false},
      {"linked, yes", true, [] { return Result<bool>(true); }, "", true},
      {"linked, no", true, [] { return Result<bool>(false); }, "", false},
      {"linked, error", true, [] { return Result<bool>(fail(ErrorKind::io, "読めません")); }, "読めません", false},
  };
  for (const Row& row : rows) {
    // unlink removes files but not folders, which is enough here as the rows make only files.
    for (const std::string& name : dir.names()) ::unlink(dir.at(name).c_str());
    dir.put("a.txt", oldText);
    if (row.linked) {
      ASSERT_EQ(::link(dir.at("a.txt").c_str(), dir.at("b.txt").c_str()), 0) << row.what;
    }
    const Names clean = row.linked ? Names{"a.txt", "b.txt"} : Names{"a.txt"};
    int asked = 0;
    // The checks run inside the callback because only at that moment can the state between
    // preparing and replacing be seen.
    auto written = writeFileAtomicIf(dir.at("a.txt"), newText, [&]() -> Result<bool> {
      ++asked;
      EXPECT_EQ(dir.read("a.txt"), oldText) << row.what;
      const Names now = dir.names();
      if (row.linked) {
        EXPECT_EQ(now, clean) << row.what << ": asked before anything is written";
      } else {
        // Two names are a.txt and the one hidden file, whose name isn't known beforehand, so the
        // loop takes whichever isn't a.txt.
        EXPECT_EQ(now.size(), 2u) << row.what;
        for (const std::string& name : now) {
          if (name != "a.txt") {
            EXPECT_EQ(dir.read(name), newText) << row.what << ": the new bytes wait beside it";
          }
        }
      }
      return row.answer();
    });
    // Exactly one question: with none the replace would go ahead unasked, and a second could get a
    // different answer.
    EXPECT_EQ(asked, 1) << row.what;
    if (row.error.empty()) {
      ASSERT_TRUE(written) << row.what << ": " << written.error().message;
      EXPECT_EQ(*written, row.replaced) << row.what;
    } else {
      ASSERT_FALSE(written) << row.what;
      EXPECT_EQ(written.error().message, row.error) << row.what;
    }
    const std::string& want = row.replaced ? newText : oldText;
    EXPECT_EQ(dir.read("a.txt"), want) << row.what;
    if (row.linked) {
      EXPECT_EQ(dir.read("b.txt"), want) << row.what;
    }
    EXPECT_EQ(dir.names(), clean) << row.what;
  }
}

// Kills a write at each of its calls, then sweeps as the next start would: the file holds one
// whole version and nothing of the killed write stays.
TEST_F(FileSafetyTest, WriteKilledAtAnyCallIsClearedByTheNextSweep) {
  const std::string oldText = "old text, longer than the new\n", newText = "new text\n";
  // The two kinds of write leave different traces, a temporary file for a plain file and a kept
  // copy for a linked one, so each kind gets its own call count.
  for (const bool linked : {false, true}) {
    auto setUp = [&] {
      for (const std::string& name : dir.names()) ::unlink(dir.at(name).c_str());
      dir.put("a.txt", oldText);
      if (linked) {
        ASSERT_EQ(::link(dir.at("a.txt").c_str(), dir.at("b.txt").c_str()), 0);
      }
    };
    const Names clean = linked ? Names{"a.txt", "b.txt"} : Names{"a.txt"};
    setUp();
    const std::uint64_t total = callsOf([&] { (void)writeFileAtomic(dir.at("a.txt"), newText); });
    // The extra round, total + 1, is never reached by the counter, so that write finishes and the
    // sweep must then leave a completed file alone.
    for (std::uint64_t n = 1; n <= total + 1; ++n) {
      setUp();
      runKilledAt(n, [&] { (void)writeFileAtomic(dir.at("a.txt"), newText); });
      ASSERT_EQ(errorOf(sweepLeftovers(dir.path())), "") << "call " << n;
      const std::string now = dir.read("a.txt");
      // Either text is allowed because the kill may fall before or after the point where the new
      // version takes hold. A mixture is not.
      EXPECT_TRUE(now == oldText || now == newText) << (linked ? "linked, " : "") << "call " << n << " left: " << now;
      if (linked) {
        EXPECT_EQ(dir.read("b.txt"), now) << "call " << n;
      }
      EXPECT_EQ(dir.names(), clean) << (linked ? "linked, " : "") << "call " << n;
    }
  }
}

TEST_F(FileSafetyTest, SweepRemovesOnlyTheLeftoversOfEndedWriters) {
  // Three kinds of writer: one that has ended, one surely still running (the parent of this test),
  // and this process itself.
  const auto ended = static_cast<std::uint64_t>(testing::endedProcess());
  const auto running = static_cast<std::uint64_t>(::getppid());
  const auto self = static_cast<std::uint64_t>(::getpid());
  dir.put(temporaryName(ended, 1), "killed write");
  dir.put(temporaryName(running, 2), "a write still running elsewhere");
  dir.put(temporaryName(self, 3), "one of ours, in flight");
  dir.put(temporaryName(self, 4), "an earlier process with our number");
  // Our own number can't tell our live files from those of an earlier process that had the same
  // number, so age decides. File 4 is set back 3600 seconds, before this process started, while
  // file 3 keeps its fresh time.
  const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.at(temporaryName(self, 4)).c_str(), old, 0), 0);
  // Near misses: a letter for the process number, one number where two are needed, and text after
  // .tmp. A looser match would delete files of others.
  for (const char* other : {".tomeliq-x-1.tmp", ".tomeliq-1.tmp", "1220.txt", ".tomeliq-1-1.tmp.txt"}) {
    dir.put(other, "not ours");
  }
  dir.mkdir(temporaryName(ended, 5));  // a folder is never ours

  ASSERT_EQ(errorOf(sweepLeftovers(dir.path())), "");
  // Two names are absent and so must be gone: number 1 of the ended process and number 4, the old
  // one with our number.
  Names kept{".tomeliq-1-1.tmp.txt", ".tomeliq-1.tmp",   temporaryName(ended, 5), temporaryName(running, 2),
             temporaryName(self, 3), ".tomeliq-x-1.tmp", "1220.txt"};
  // Process numbers differ from run to run, so the order of these names can't be written down in
  // advance.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(dir.names(), kept);
  // A folder that doesn't exist has nothing to sweep and is not an error.
  EXPECT_EQ(errorOf(sweepLeftovers(dir.at("missing"))), "");
}

// What a crash left in a hard-linked file, and the copy the rewrite kept beside it: only our
// own torn write gets the old bytes back; an edit made since by another program stays, with the
// old bytes kept as a conflict copy beside it.
TEST_F(FileSafetyTest, SweepPutsBackOnlyATornRewriteOfOurOwn) {
  const auto ended = static_cast<std::uint64_t>(testing::endedProcess());
  struct Row {
    const char* what;
    std::string oldText, newText;
    std::string onDisk;  // what is in the file when the sweep comes
    std::string want;
    bool conflictCopy;   // the old bytes kept beside it
    bool olderCopy = false;  // a copy as an earlier release made it: the old bytes alone
  };
  const std::string longOld = "old whole text\n", shortNew = "new text\n";
  // A torn file must look like new bytes up to some point and old bytes after it. In the first row
  // the 9 bytes of "new text\n" lie over a 15-byte text, and its last 6 bytes, " text\n", remain.
  // A file of 12 bytes fits no stage of that rewrite, since the length goes from 15 straight to 9.
  // When the text grows from 3 to 9 bytes, lengths between are possible, and the part not yet
  // written may read as zeros.
  const Row rows[] = {
      {"torn: new bytes over the old, not yet cut", longOld, shortNew, "new text\n text\n", longOld, false},
      {"torn: half the new bytes written", longOld, shortNew, "new whole text\n", longOld, false},
      {"cut short: no rewrite of ours leaves it shorter", longOld, shortNew, "new text\nxt\n", "new text\nxt\n", true},
      {"torn: a longer text half written", "ab\n", "abcdefgh\n", "abcde", "ab\n", false},
      {"torn: the grown part left as zeros", "ab\n", "abcdefgh\n", std::string("abc\0\0", 5), "ab\n", false},
      {"whole new", longOld, shortNew, shortNew, shortNew, false},
      {"not begun", longOld, shortNew, longOld, longOld, false},
      {"edited since, same length", longOld, shortNew, "OLD WHOLE TEXT\n", "OLD WHOLE TEXT\n", true},
      {"edited since, longer", "ab\n", "abcdefgh\n", "abcdefgh and more\n", "abcdefgh and more\n", true},
      {"edited since, shorter", longOld, shortNew, "old\n", "old\n", true},
      {"edited since, one byte of neither", longOld, shortNew, "new text\nxX\n", "new text\nxX\n", true},
      {"an earlier release's copy, edited since", longOld, shortNew, "new text\nxt\n", "new text\nxt\n", true, true},
      {"an earlier release's copy, not begun", longOld, shortNew, longOld, longOld, false, true},
  };
  for (const Row& row : rows) {
    for (const std::string& name : dir.names()) ::unlink(dir.at(name).c_str());
    dir.put("0105-a.txt", row.onDisk);
    ASSERT_EQ(::link(dir.at("0105-a.txt").c_str(), dir.at("b.txt").c_str()), 0);
    // The inode number in a copy's name ties the copy to its file, whatever names that file has.
    const auto number = static_cast<std::uint64_t>(statOf("0105-a.txt").st_ino);
    if (row.olderCopy) {
      // Named without the old size, holding the old bytes only, with a hash of another kind.
      char name[96];
      std::snprintf(name, sizeof name, ".tomeliq-%llu-1-%llx-00000000000000aa.keep",
                    static_cast<unsigned long long>(ended), static_cast<unsigned long long>(number));
      dir.put(name, row.oldText);
    } else {
      // The copy holds the old bytes followed by the new, and the old size in its name says where
      // to split them: for the longer text, 15 + 9 = 24 bytes, split at 15.
      dir.put(keptCopyName(ended, 1, number, stableHashBytes(row.newText), row.oldText.size()), row.oldText + row.newText);
    }
    // File number 1 stands for a file that isn't in this folder. The sweep finds nothing to
    // compare the copy with and must leave it.
    const std::string orphan = keptCopyName(ended, 2, 1, stableHashBytes(row.newText), 3);
    dir.put(orphan, "copy of a file that is gone");

    ASSERT_EQ(errorOf(sweepLeftovers(dir.path())), "") << row.what;
    EXPECT_EQ(dir.read("0105-a.txt"), row.want) << row.what;
    EXPECT_EQ(dir.read("b.txt"), row.want) << row.what;
    Names copies;
    for (const std::string& name : dir.names()) {
      if (name.find(".conflict-") != std::string::npos) copies.push_back(name);
    }
    ASSERT_EQ(copies.size(), row.conflictCopy ? 1u : 0u) << row.what;
    if (row.conflictCopy) {
      // The mark goes in after the leading number, so 0105-a.txt gives 0105.conflict-...-a.txt and
      // still sorts near its report.
      EXPECT_TRUE(copies[0].starts_with("0105.conflict-") && copies[0].ends_with("-a.txt")) << copies[0];
      EXPECT_EQ(dir.read(copies[0]), row.oldText) << row.what;
    }
    // The kept copy isn't in this list, so it must be gone in every row, whether it was put back,
    // turned into a conflict copy or not needed.
    Names want{orphan, "0105-a.txt", "b.txt"};
    want.insert(want.end(), copies.begin(), copies.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir.names(), want) << row.what;
  }
}

TEST(LeftoverNames, RoundTripAndRefuseOtherNames) {
  const auto tmp = parseLeftoverName(temporaryName(4242, 7));
  ASSERT_TRUE(tmp);
  EXPECT_EQ(tmp->kind, LeftoverName::Kind::temporary);
  EXPECT_EQ(tmp->pid, 4242u);
  // The spelling is pinned as literal text because leftovers are read by a later run; a change
  // made to writer and parser together would pass a pure round trip.
  EXPECT_EQ(temporaryName(4242, 7), ".tomeliq-4242-7.tmp");
  // The values have letters among their hex digits and fill up to 64 bits, so a field read as
  // decimal or cut to 32 bits would show.
  const auto keep = parseLeftoverName(keptCopyName(17, 2, 0xabcdef12345ull, 0xfedcba9876543210ull, 0x1234));
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->kind, LeftoverName::Kind::keptCopy);
  EXPECT_EQ(keep->pid, 17u);
  EXPECT_EQ(keep->fileNumber, 0xabcdef12345ull);
  EXPECT_EQ(keep->newHash, 0xfedcba9876543210ull);
  EXPECT_EQ(keep->oldSize, 0x1234u);
  const auto older = parseLeftoverName(".tomeliq-17-2-ab-cd.keep");
  ASSERT_TRUE(older);
  EXPECT_EQ(older->kind, LeftoverName::Kind::keptCopy);
  // The form without a size still parses, but the size stays empty instead of becoming 0, which
  // would be a valid size.
  EXPECT_FALSE(older->oldSize);
  // Each name breaks one rule: an empty number, capital letters, a missing dot, trailing text, or
  // too few or too many fields.
  for (const char* bad : {".tomeliq--1.tmp", ".tomeliq-1-.tmp", ".tomeliq-1-2.TMP", "tomeliq-1-2.tmp",
                          ".tomeliq-1-2.tmp ", ".tomeliq-1-2-ab.keep", ".tomeliq-1-2-ab-cd.keep.txt",
                          ".tomeliq-1-2-AB-cd.keep", ".tomeliq-a-2.tmp", ".tomeliq-1-2-ab-cd-.keep",
                          ".tomeliq-1-2-ab-cd-ef-01.keep", ".tomeliq-lock", ""}) {
    EXPECT_FALSE(parseLeftoverName(bad)) << bad;
  }
}

}  // namespace
}  // namespace tomeliq
