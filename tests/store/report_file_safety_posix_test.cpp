// The store's changes on reports that are read-only, linked, or beside leftovers of killed
// writes, on real files and as a real unprivileged user.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store_fixture.h"
#include "unprivileged_run.h"
#include "util/leftover_names.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::StoreTest;

// Turns a result into its message, or into an empty string on success, so a change that wrongly
// goes through shows up as a mismatch.
std::string errorOf(const auto& result) { return result ? std::string() : result.error().message; }

// A named change and the call that makes it. run returns the error message, empty if the change
// went through.
struct Change {
  const char* what;
  std::function<std::string(const ReportStore&)> run;
};

// Every change the page can ask of the daily report 2026-12-20 and the monthly report 2026-12.
const std::vector<Change>& everyChange() {
  // Built at the first call and shared by the tests after that. The monthly entries pass 0 as the
  // day, since a monthly report has none.
  static const std::vector<Change> changes = {
      {"save", [](const ReportStore& s) { return errorOf(s.SaveReport("daily", 2026, 12, 20, "new", "日報", "txt")); }},
      {"rename", [](const ReportStore& s) { return errorOf(s.RenameDailyTitle(2026, 12, 20, "別名")); }},
      {"format", [](const ReportStore& s) { return errorOf(s.ChangeReportExt("daily", 2026, 12, 20, "md")); }},
      {"monthly save",
       [](const ReportStore& s) { return errorOf(s.SaveReport("monthly", 2026, 12, 0, "new", "日報", "txt")); }},
      {"monthly format", [](const ReportStore& s) { return errorOf(s.ChangeReportExt("monthly", 2026, 12, 0, "md")); }},
      {"append", [](const ReportStore& s) { return errorOf(s.AppendToMonthly(2026, 12, "追記", "txt")); }},
  };
  return changes;
}

std::string refusalOf(const std::string& what, const std::string& daily, const std::string& monthly) {
  // Picks the report the change works on by its name: one containing "monthly", and "append", go
  // to the monthly report, the rest to the daily one. A new monthly entry in the table needs that
  // word in its name, or the wrong path is expected.
  return "open " + (what.find("monthly") != std::string::npos || what == "append" ? monthly : daily) +
         ": Permission denied";
}

// On POSIX a rename needs write permission on the folder, not on the file, so the system alone
// would let a read-only report be renamed. The store has to look at the report itself to refuse.
TEST_F(StoreTest, ReadOnlyReportsAreRefusedOnEveryChangeAndKept) {
  put("2026/1220-定例.txt", "日報の本文");
  put("2026/12-月報.txt", "月報の本文");
  for (const char* rel : {"2026/1220-定例.txt", "2026/12-月報.txt"}) ASSERT_EQ(::chmod(full(rel).c_str(), 0444), 0);
  // The changes run one after another on the same two files. This works because a refused change
  // leaves names and text as they were, which is checked after each.
  for (const Change& change : everyChange()) {
    EXPECT_EQ(change.run(store), refusalOf(change.what, full("2026/1220-定例.txt"), full("2026/12-月報.txt")))
        << change.what;
    EXPECT_EQ(names("2026"), (Names{"12-月報.txt", "1220-定例.txt"})) << change.what;
    EXPECT_EQ(read("2026/1220-定例.txt"), "日報の本文");
    EXPECT_EQ(read("2026/12-月報.txt"), "月報の本文");
  }
}

TEST_F(StoreTest, ReadOnlyReportsAreRefusedByTheWritesBasedOnAVersionToo) {
  put("2026/1220.txt", "日報の本文");
  put("2026/12-月報.txt", "月報の本文");
  // Opened while still writable, to get versions that are valid for the text on disk.
  auto daily = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
  auto monthly = store.OpenOrCreateMonthly(2026, 12, "txt");
  ASSERT_TRUE(daily && monthly);
  // The mode changes and the text does not, so the calls below must answer with the refusal and
  // not with a conflict.
  for (const char* rel : {"2026/1220.txt", "2026/12-月報.txt"}) ASSERT_EQ(::chmod(full(rel).c_str(), 0444), 0);
  const std::string dailyRefusal = "open " + full("2026/1220.txt") + ": Permission denied";
  const std::string monthlyRefusal = "open " + full("2026/12-月報.txt") + ": Permission denied";
  EXPECT_EQ(errorOf(store.SaveReportChecked(daily->fullPath(), daily->version, "x")), dailyRefusal);
  EXPECT_EQ(errorOf(store.RenameDailyTitleChecked(daily->fullPath(), daily->version, "別名")), dailyRefusal);
  EXPECT_EQ(errorOf(store.ChangeReportExtChecked(daily->fullPath(), daily->version, "md")), dailyRefusal);
  EXPECT_EQ(errorOf(store.AppendToMonthlyChecked(2026, 12, monthly->fullPath(), monthly->version, "追記", "txt")),
            monthlyRefusal);
  EXPECT_EQ(names("2026"), (Names{"12-月報.txt", "1220.txt"}));
  EXPECT_EQ(read("2026/1220.txt"), "日報の本文");
  EXPECT_EQ(read("2026/12-月報.txt"), "月報の本文");
}

TEST_F(StoreTest, ReportsOfAnotherUserAreRefusedToAnUnprivilegedServer) {
  // Giving files to another user takes root, so an ordinary run skips the test instead of failing
  // it.
  if (!testing::canMakeOthersFiles()) GTEST_SKIP() << "needs root to make a file of another user";
  put("2026/1220-定例.txt", "日報の本文");
  put("2026/12-月報.txt", "月報の本文");
  // Hands over the folders but not the two reports, so the unprivileged user may create and rename
  // files there and the reports' own permissions are what refuses. The empty entry stands for the
  // temporary folder itself.
  for (const char* rel : {"", "data", "data/2026"}) testing::giveToUnprivileged(rel[0] ? tmp.at(rel) : tmp.path());
  for (const Change& change : everyChange()) {
    // The change runs as the unprivileged user and its message comes back as a string; the checks
    // after it run as the test's own user.
    const std::string error = testing::runUnprivileged([&] { return change.run(store); });
    EXPECT_EQ(error, refusalOf(change.what, full("2026/1220-定例.txt"), full("2026/12-月報.txt"))) << change.what;
    EXPECT_EQ(names("2026"), (Names{"12-月報.txt", "1220-定例.txt"})) << change.what;
    EXPECT_EQ(read("2026/1220-定例.txt"), "日報の本文");
    EXPECT_EQ(read("2026/12-月報.txt"), "月報の本文");
  }
}

// A year folder the user may not write: the report opens read-only, and a save or a new day's
// report there names the folder, never the temporary file that could not be made in it.
TEST_F(StoreTest, AFolderThatRefusesNewFilesIsNamedAndItsReportsOpenReadOnly) {
  put("2026/1220.txt", "old");
  // Here the report is handed over along with the folders, so the folder's mode set below is the
  // one obstacle.
  for (const char* rel : {"", "data", "data/2026", "data/2026/1220.txt"}) {
    testing::giveToUnprivileged(rel[0] ? tmp.at(rel) : tmp.path());
  }
  // Mode 0555 lets files be listed and opened but none be created, renamed or removed. The report
  // itself stays writable, yet a save that needs a temporary file beside it cannot work.
  ASSERT_EQ(::chmod(full("2026").c_str(), 0555), 0);
  // Three outcomes are joined into one string with bars, as a string is what the unprivileged run
  // hands back. A failed open counts as "writable" and so fails the comparison.
  const std::string result = testing::runUnprivileged([&] {
    auto opened = store.OpenOrCreateDaily(2026, 12, 20, "", "txt");
    return std::string(opened && opened->readOnly ? "read-only" : "writable") + "|" +
           errorOf(store.SaveReport("daily", 2026, 12, 20, "new", "", "txt")) + "|" +
           errorOf(store.OpenOrCreateDaily(2026, 12, 21, "日報", "txt"));
  });
  ::chmod(full("2026").c_str(), 0755);
  const std::string refused = "create a file in " + full("2026") + ": Permission denied";
  // The save and the new report of 12-21 give the same message, as both fail at making a file in
  // the folder.
  EXPECT_EQ(result, "read-only|" + refused + "|" + refused);
  EXPECT_EQ(names("2026"), Names{"1220.txt"});
  EXPECT_EQ(read("2026/1220.txt"), "old");
}

// Whether a report may be written is learnt when it opens, so the page never takes typing that
// the first save would refuse.
TEST_F(StoreTest, ReportsThatCannotBeWrittenOpenReadOnly) {
  struct Row {
    const char* what;
    unsigned mode;
    bool readOnly;
  };
  // 0444 and 0400 differ in who else may read; neither lets the owner write, so both must open
  // read-only.
  std::vector<Row> rows = {{"0644", 0644, false}, {"0444", 0444, true}, {"0400", 0400, true}};
  // A file nobody may read opens only for root, which still must not write it; anyone else is
  // refused the read itself.
  if (::geteuid() == 0) rows.push_back({"0000", 0000, true});
  // Each row writes the daily and the monthly report anew and sets their mode before opening them.
  for (const Row& row : rows) {
    put("2026/1220.txt", "本文");
    put("2026/12-月報.md", "月報");
    ASSERT_EQ(::chmod(full("2026/1220.txt").c_str(), row.mode), 0);
    ASSERT_EQ(::chmod(full("2026/12-月報.md").c_str(), row.mode), 0);
    auto daily = store.OpenOrCreateDaily(2026, 12, 20, "日報", "txt");
    auto monthly = store.OpenOrCreateMonthly(2026, 12, "txt");
    // Reading by path must give the same answer as opening by date.
    auto again = store.readReportAt(full("2026/1220.txt"));
    ::chmod(full("2026/1220.txt").c_str(), 0644);
    ::chmod(full("2026/12-月報.md").c_str(), 0644);
    // Checked after both modes are back at 0644: a failed ASSERT leaves the test at once, and the
    // next row has to write these files again.
    ASSERT_TRUE(daily && monthly && again && *again) << row.what;
    EXPECT_EQ(daily->readOnly, row.readOnly) << row.what;
    EXPECT_EQ(monthly->readOnly, row.readOnly) << row.what;
    EXPECT_EQ((*again)->readOnly, row.readOnly) << row.what;
    EXPECT_EQ(daily->encoding, "utf-8") << row.what << ": read-only for its permissions, not its encoding";
  }
}

// The text must go to the file the link points to, while a rename changes the link's own name.
// Replacing the report by a new file would turn the link into a plain file and leave the target
// with the old text.
TEST_F(StoreTest, SymbolicallyLinkedReportKeepsItsLinkThroughSavesAndRenames) {
  tmp.put("notes/real.txt", "old");
  put("2026/1221.txt", "");
  ASSERT_EQ(::symlink(tmp.at("notes/real.txt").c_str(), full("2026/1220.txt").c_str()), 0);

  auto saved = store.SaveReport("daily", 2026, 12, 20, "new", "", "txt");
  ASSERT_TRUE(saved) << saved.error().message;
  struct stat st {};
  // lstat describes the link itself, where stat would follow it and report the target as a regular
  // file.
  ASSERT_EQ(::lstat(full("2026/1220.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(tmp.read("notes/real.txt"), "new");
  // No temporary file may stay behind beside the target either.
  EXPECT_EQ(tmp.names("notes"), Names{"real.txt"});

  auto renamed = store.RenameDailyTitle(2026, 12, 20, "定例");
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ(renamed->content, "new");
  ASSERT_EQ(::lstat(full("2026/1220-定例.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A second save, now under the new name, shows that the renamed link still leads to the same
  // target.
  ASSERT_TRUE(store.SaveReport("daily", 2026, 12, 20, "newer", "", "txt"));
  EXPECT_EQ(tmp.read("notes/real.txt"), "newer");
  EXPECT_EQ(names("2026"), (Names{"1220-定例.txt", "1221.txt"}));
}

// Two names share one file here. Putting a new file in the report's place would part them and
// leave the backup with the old text, so these writes must change the shared file.
TEST_F(StoreTest, HardLinkedReportKeepsItsLinksThroughSavesAndAppends) {
  put("2026/1220.txt", "old");
  put("2026/12-月報.txt", "月報");
  tmp.mkdir("backup");
  ASSERT_EQ(::link(full("2026/1220.txt").c_str(), tmp.at("backup/1220.txt").c_str()), 0);
  ASSERT_EQ(::link(full("2026/12-月報.txt").c_str(), tmp.at("backup/12.txt").c_str()), 0);

  ASSERT_TRUE(store.SaveReport("daily", 2026, 12, 20, "new", "", "txt"));
  ASSERT_TRUE(store.AppendToMonthly(2026, 12, "追記", "txt"));
  // Reads through the other name, which shows the new text only if both names still mean the same
  // file.
  EXPECT_EQ(tmp.read("backup/1220.txt"), "new");
  EXPECT_EQ(tmp.read("backup/12.txt"), "月報\n追記");
  EXPECT_EQ(names("2026"), (Names{"12-月報.txt", "1220.txt"}));
}

TEST_F(StoreTest, LeftoversOfEndedWritersAreSweptAtStartAndBeforeTheFirstWrite) {
  // Temporary names carry the id of the process that wrote them. An ended process cannot finish
  // its file, so its leftovers may go.
  const auto ended = static_cast<std::uint64_t>(testing::endedProcess());
  // The parent process stands in for another writer that is still running; its temporary file must
  // not be pulled away from under it.
  const auto running = static_cast<std::uint64_t>(::getppid());
  put("2025/" + temporaryName(ended, 1), "killed");
  put("2025/1220.txt", "");
  put("2026/" + temporaryName(ended, 2), "killed");
  put("2026/" + temporaryName(running, 3), "still writing");
  put("2026/1220.txt", "");
  put("notes/" + temporaryName(ended, 4), "not a year folder");

  // The first write into 2026 sweeps it, and only it.
  ASSERT_TRUE(store.SaveReport("daily", 2026, 12, 20, "x", "", "txt"));
  // The ended writer's file is gone and the running one's stays. 2025 still has its leftover,
  // since nothing was written there.
  EXPECT_EQ(names("2026"), (Names{temporaryName(running, 3), "1220.txt"}));
  EXPECT_EQ(names("2025"), (Names{temporaryName(ended, 1), "1220.txt"}));

  // The sweep done at start covers the year folders without waiting for a write. A folder such as
  // notes is not the store's, so even a matching name there is left alone.
  store.sweepLeftoverFiles();
  EXPECT_EQ(names("2025"), Names{"1220.txt"});
  EXPECT_EQ(names("notes"), Names{temporaryName(ended, 4)});
}

}  // namespace
}  // namespace tomeliq
