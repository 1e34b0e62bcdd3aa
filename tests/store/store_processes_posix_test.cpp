// Two programs on one data folder: real processes saving one report at once.
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store_fixture.h"

namespace tomeliq {
namespace {

using testing::StoreTest;

// Each process reads the report, then saves a line of the same length based on what it read;
// a refused save keeps its line as a conflict copy, as the page does. Every accepted save must
// have been based on the text the one before it wrote: two saves on one base would mean one
// line overwritten unseen. And every line is on disk or in a conflict copy.
TEST_F(StoreTest, TwoProcessesSavingOneReportLoseNoLine) {
  put("2026/1220-定例.txt", "line p0 r000\n");
  const std::string path = full("2026/1220-定例.txt");
  constexpr int kProcesses = 2;
  constexpr int kRounds = 150;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  // The round each process has reached, shared: neither runs more than a few rounds ahead, so
  // that the two meet however a loaded machine schedules them.
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>) * kProcesses, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* reached = new (shared) std::atomic<int>[kProcesses]{};
  static_assert(std::atomic<int>::is_always_lock_free);
  std::vector<pid_t> children;
  for (int p = 1; p <= kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // All start together once the pipe closes.
      ::close(start[1]);
      char none;
      (void)::read(start[0], &none, 1);
      // Each process its own store, as each program has; they share only the folder.
      const ReportStore mine(store.dataDir());
      std::ofstream log(tmp.at("log" + std::to_string(p)));
      std::atomic<int>& other = reached[2 - p];
      for (int r = 0; r < kRounds; ++r) {
        reached[p - 1].store(r);
        for (int wait = 0; wait < 20000 && other.load() < r - 2; ++wait) ::usleep(100);
        auto doc = mine.readReportAt(path);
        if (!doc || !*doc) ::_exit(2);
        char line[32];
        std::snprintf(line, sizeof line, "line p%d r%03d\n", p, r);
        // A moment of typing between the look and the save, different in each process.
        ::usleep(static_cast<useconds_t>((r * 397 + p * 131) % 700));
        auto saved = mine.SaveReportChecked(path, (*doc)->version, line);
        if (!saved) ::_exit(3);
        if (saved->conflict) {
          if (!mine.SaveConflictCopy(path, line, std::chrono::system_clock::now())) ::_exit(4);
          log << "lost\t" << line;
        } else {
          log << "saved\t" << (*doc)->content << line;  // the base, then the line written over it
        }
      }
      log.close();
      reached[p - 1].store(kRounds);
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  ::munmap(shared, sizeof(std::atomic<int>) * kProcesses);

  std::map<std::string, std::string> savedOver;  // base text -> line written over it
  std::set<std::string> lost;
  for (int p = 1; p <= kProcesses; ++p) {
    std::ifstream log(tmp.at("log" + std::to_string(p)));
    std::string kind;
    while (std::getline(log, kind, '\t')) {
      std::string first, second;
      std::getline(log, first);
      if (kind == "lost") {
        lost.insert(first + "\n");
        continue;
      }
      std::getline(log, second);
      EXPECT_TRUE(savedOver.emplace(first + "\n", second + "\n").second)
          << "two saves were based on \"" << first << "\": one of them overwrote the other unseen";
    }
  }
  // Following the saves from the first text reaches every saved line and ends on the disk's.
  std::string at = "line p0 r000\n";
  std::size_t followed = 0;
  while (savedOver.contains(at) && followed <= savedOver.size()) {
    at = savedOver[at];
    ++followed;
  }
  EXPECT_EQ(followed, savedOver.size()) << "a saved line is neither on disk nor under a later save";
  EXPECT_EQ(read("2026/1220-定例.txt"), at);
  EXPECT_EQ(savedOver.size() + lost.size(), static_cast<std::size_t>(kProcesses * kRounds));

  std::set<std::string> copies;
  for (const std::string& name : names("2026")) {
    if (name.find(".conflict-") != std::string::npos) copies.insert(read("2026/" + name));
  }
  EXPECT_EQ(copies, lost) << "every refused line is kept beside the report";
  EXPECT_GT(lost.size(), 0u) << "the two processes never met: the test proved nothing";
}

}  // namespace
}  // namespace tomeliq
