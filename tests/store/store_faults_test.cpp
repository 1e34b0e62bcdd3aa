// Every file call of a store operation can fail (a full disk, an I/O error). Each test fails
// the operation's calls one at a time and checks after each that the disk holds the whole old
// state or the whole new state and no temporary file.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "store_fixture.h"
#include "util/file_fault.h"

namespace tomeliq {
namespace {

using testing::Names;
using testing::TempFolder;

// One operation to be put through the faults. The three functions run in the order set up, run,
// check, and they run again for each failed call, so they must not depend on an earlier pass.
struct Walk {
  std::function<void(const TempFolder&)> setUp;
  // Runs the operation; returns its error text, or empty on success.
  std::function<std::string(const ReportStore&)> run;
  // Checks the year folder 2026 after the operation; `ok` tells whether it succeeded.
  std::function<void(const TempFolder&, bool ok, std::uint64_t failedCall)> check;
};

// Runs the operation once without faults to count its file calls, then once more for each call
// with that call failing with EIO. An operation that makes 12 calls is therefore run 13 times.
void walkEveryCall(const Walk& walk) {
  std::uint64_t total = 0;
  {
    TempFolder folder;
    walk.setUp(folder);
    const ReportStore store(folder.at("data"));
    // Created after the set-up and the store, so that only the calls of the operation itself are
    // counted; the faulty passes below keep the same order so that call n means the same call.
    ScopedFileFault counter(0, 0);
    ASSERT_EQ(walk.run(store), "");
    total = counter.calls();
    walk.check(folder, true, 0);
  }
  // A count this low would mean that the operation's file calls are not passing through the fault
  // counter, and the walk would prove little.
  ASSERT_GT(total, 3u);
  int failures = 0;
  for (std::uint64_t n = 1; n <= total; ++n) {
    // A new folder for each pass, because the operation may have taken effect in the previous one,
    // whether or not it reported an error.
    TempFolder folder;
    walk.setUp(folder);
    const ReportStore store(folder.at("data"));
    std::string error;
    {
      ScopedFileFault fault(n, EIO);
      error = walk.run(store);
      // Up to call n the pass repeats the counted run, so the fault must be reached; if not, the
      // pass would have tested nothing.
      ASSERT_TRUE(fault.fired()) << "call " << n;
    }
    // A pass may succeed in spite of its failed call. The check then gets ok as true and demands
    // the complete new state.
    if (!error.empty()) {
      ++failures;
      EXPECT_TRUE(error.ends_with(": Input/output error")) << "call " << n << ": " << error;
    }
    // The fault has been lifted by the end of the block above, so the check can read the folder
    // without running into it.
    walk.check(folder, error.empty(), n);
  }
  EXPECT_GT(failures, 0);
}

// An empty text stands for success, the form that Walk::run has to return.
std::string errorOf(const auto& result) { return result ? std::string() : result.error().message; }

TEST(StoreFaults, SaveKeepsTheWholeOldOrNewText) {
  // The different lengths make a cut or mixed file show up in the byte count printed on failure.
  const std::string oldText(5000, 'o'), newText(9000, 'n');
  walkEveryCall({
      [&](const TempFolder& f) { f.put("data/2026/1220-定例.txt", oldText); },
      [&](const ReportStore& s) { return errorOf(s.SaveReport("daily", 2026, 12, 20, newText, "日報", "txt")); },
      [&](const TempFolder& f, bool ok, std::uint64_t n) {
        EXPECT_EQ(f.names("data/2026"), Names{"1220-定例.txt"}) << "call " << n;
        const std::string now = f.read("data/2026/1220-定例.txt");
        // Success demands the new text. An error allows either text, since a call can still fail
        // after the new file is in place.
        EXPECT_TRUE(now == newText || (!ok && now == oldText)) << "call " << n << " left " << now.size() << " bytes";
      },
  });
}

TEST(StoreFaults, CreationLeavesNoFileOrTheWholeCarriedText) {
  walkEveryCall({
      [](const TempFolder& f) { f.put("data/2026/1218-定例.md", "carried text"); },
      [](const ReportStore& s) { return errorOf(s.OpenOrCreateDaily(2026, 12, 20, "日報", "txt")); },
      [](const TempFolder& f, bool ok, std::uint64_t n) {
        const Names names = f.names("data/2026");
        // Only the source from the 18th is there, so nothing was created, and the operation must
        // have said so.
        if (names == Names{"1218-定例.md"}) {
          EXPECT_FALSE(ok) << "call " << n;
          return;
        }
        ASSERT_EQ(names.size(), 2u) << "call " << n;
        // A source that cannot be read is not an error: the report then starts empty. A year
        // folder the scan cannot list is skipped, so the source may go unseen: default title.
        const std::string text = f.read("data/2026/" + names[1]);
        if (names[1] == "1220-日報.txt") {
          EXPECT_EQ(text, "") << "call " << n;
        } else {
          // With the source found, the new report takes over its title, though not its extension:
          // 1218-定例.md leads to 1220-定例.txt.
          EXPECT_EQ(names[1], "1220-定例.txt") << "call " << n;
          EXPECT_TRUE(text == "carried text" || text.empty()) << "call " << n << ": " << text;
        }
      },
  });
}

// There is no report for the 20th, so the save has to create one first. That puts two steps,
// creation and writing, under the same walk.
TEST(StoreFaults, SaveOfAVanishedReportLeavesNoFileOrAWholeOne) {
  walkEveryCall({
      [](const TempFolder& f) { f.put("data/2026/1218-定例.md", "carried"); },
      [](const ReportStore& s) { return errorOf(s.SaveReport("daily", 2026, 12, 20, "typed", "日報", "md")); },
      [](const TempFolder& f, bool ok, std::uint64_t n) {
        const Names names = f.names("data/2026");
        // Just the report of the 18th is left, which is acceptable only if the save reported an
        // error.
        if (names.size() == 1) {
          EXPECT_FALSE(ok) << "call " << n;
          return;
        }
        ASSERT_EQ(names.size(), 2u) << "call " << n;
        const std::string text = f.read("data/2026/" + names[1]);
        // Created with the carried text (or empty), then saved over: any whole version.
        EXPECT_TRUE(text == "typed" || (!ok && (text == "carried" || text.empty()))) << "call " << n << ": " << text;
      },
  });
}

// Starts with no year folder at all, so making that folder is part of the operation that has to
// survive each fault.
TEST(StoreFaults, MonthlyCreationLeavesNoFileOrAnEmptyOne) {
  walkEveryCall({
      [](const TempFolder&) {},
      [](const ReportStore& s) { return errorOf(s.OpenOrCreateMonthly(2026, 12, "md")); },
      [](const TempFolder& f, bool ok, std::uint64_t n) {
        const Names names = f.names("data/2026");
        if (names.empty()) {
          EXPECT_FALSE(ok) << "call " << n;
          return;
        }
        ASSERT_EQ(names, Names{"12-月報.md"}) << "call " << n;
        // Reached with or without an error: a file that exists must be empty, even if a later call
        // failed.
        EXPECT_EQ(f.read("data/2026/12-月報.md"), "");
      },
  });
}

TEST(StoreFaults, RenameLeavesTheFileUnderOneNameWithItsText) {
  walkEveryCall({
      [](const TempFolder& f) { f.put("data/2026/1220-a.txt", "text"); },
      [](const ReportStore& s) { return errorOf(s.RenameDailyTitle(2026, 12, 20, "b")); },
      [](const TempFolder& f, bool ok, std::uint64_t n) {
        const Names names = f.names("data/2026");
        // Exactly one name rules out both a lost file and a copy left behind under the old name.
        ASSERT_EQ(names.size(), 1u) << "call " << n;
        EXPECT_TRUE(names[0] == "1220-b.txt" || (!ok && names[0] == "1220-a.txt")) << "call " << n << ": " << names[0];
        EXPECT_EQ(f.read("data/2026/" + names[0]), "text");
      },
  });
}

TEST(StoreFaults, FormatChangeLeavesTheFileUnderOneNameWithItsText) {
  walkEveryCall({
      [](const TempFolder& f) { f.put("data/2026/12-月報.txt", "month"); },
      [](const ReportStore& s) { return errorOf(s.ChangeReportExt("monthly", 2026, 12, 0, "md")); },
      [](const TempFolder& f, bool ok, std::uint64_t n) {
        const Names names = f.names("data/2026");
        ASSERT_EQ(names.size(), 1u) << "call " << n;
        // The old extension may remain only after an error; the new one is accepted in both cases,
        // as the failure may come after the move.
        EXPECT_TRUE(names[0] == "12-月報.md" || (!ok && names[0] == "12-月報.txt")) << "call " << n;
        EXPECT_EQ(f.read("data/2026/" + names[0]), "month");
      },
  });
}

TEST(StoreFaults, AppendKeepsTheWholeOldOrNewText) {
  walkEveryCall({
      [](const TempFolder& f) { f.put("data/2026/12-月報.md", "A"); },
      [](const ReportStore& s) { return errorOf(s.AppendToMonthly(2026, 12, "B", "txt")); },
      [](const TempFolder& f, bool ok, std::uint64_t n) {
        EXPECT_EQ(f.names("data/2026"), Names{"12-月報.md"}) << "call " << n;
        const std::string now = f.read("data/2026/12-月報.md");
        // The appended text follows after one newline, so "A" and "B" give "A\nB". The "txt" asked
        // for does not matter here, because the month already has an .md file.
        EXPECT_TRUE(now == "A\nB" || (!ok && now == "A")) << "call " << n << ": " << now;
      },
  });
}

}  // namespace
}  // namespace tomeliq
