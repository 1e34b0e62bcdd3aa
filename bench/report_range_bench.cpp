// Reading a month's daily reports through the bound method, beside `cat` of the same files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/bridge_dispatch.h"
#include "report_tree.h"

// POSIX leaves this declaration to the program; BM_CatMonth passes it on as cat's environment.
extern char** environ;

namespace tomeliq::bench {
namespace {

// May of the last year: 31 daily reports.
constexpr int kMonth = 5;
constexpr int kDays = 31;

// Asks the store for each day in turn and skips a day it has no report for, so a result shorter
// than kDays means an incomplete month.
std::vector<std::string> monthFiles(const ReportTree& tree) {
  const ReportStore store(tree.root);
  std::vector<std::string> files;
  for (int day = 1; day <= kDays; ++day) {
    auto found = store.findDaily(tree.lastYear, kMonth, day);
    if (found && *found) files.emplace_back((*found)->fullPath());
  }
  return files;
}

void BM_ReadReportRangeMonth(benchmark::State& state) {
  // Made before the loop, so writing the files is not timed.
  const ReportTree& tree = reportTree(static_cast<int>(state.range(0)));
  App app("", AppConfig{tree.root, "txt", "日報", "", 14}, DesktopServices{});
  char args[64];
  // A JSON array of the first and last day, here ["2026-05-01", "2026-05-31"]: 28 characters,
  // which fit the buffer.
  std::snprintf(args, sizeof args, R"(["%04d-%02d-01", "%04d-%02d-%02d"])", tree.lastYear, kMonth, tree.lastYear,
                kMonth, kDays);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto answer = dispatchCall(app, "ReadReportRange", args);
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      break;
    }
    bytes = answer->size();
    benchmark::DoNotOptimize(answer->data());
  }
  state.counters["replyBytes"] = static_cast<double>(bytes);
}
// The month holds the same 31 small reports at each size; only the number of year folders around
// it grows, so the three times show what the rest of the tree costs.
BENCHMARK(BM_ReadReportRangeMonth)->Arg(1)->Arg(20)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The peer: one `cat` of the month's files, its output thrown away.
void BM_CatMonth(benchmark::State& state) {
  const ReportTree& tree = reportTree(static_cast<int>(state.range(0)));
  const std::vector<std::string> files = monthFiles(tree);
  if (files.size() != kDays) {
    state.SkipWithError("the month is not whole");
    return;
  }
  // The pointers borrow from `files`, which must stay unchanged until the last spawn; the closing
  // null ends the list.
  std::vector<char*> argv{const_cast<char*>("cat")};
  for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    // Waiting inside the loop makes an iteration cover the start, the reading and the exit of cat.
    // A non-zero exit ends the run.
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("cat failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
// Wall time, because cat works in another process and its CPU time is not this one's.
BENCHMARK(BM_CatMonth)->Arg(1)->Arg(20)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor under both: open, read and close of each file in this process.
void BM_RawReadMonth(benchmark::State& state) {
  const ReportTree& tree = reportTree(static_cast<int>(state.range(0)));
  const std::vector<std::string> files = monthFiles(tree);
  char buffer[1 << 16];
  for (auto _ : state) {
    std::size_t total = 0;
    for (const std::string& f : files) {
      const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
      // A 600-byte report takes two reads: the first returns 600, the second 0, which ends the
      // loop.
      for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<std::size_t>(n);
      if (fd >= 0) ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_RawReadMonth)->Arg(1)->Arg(20)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tomeliq::bench
