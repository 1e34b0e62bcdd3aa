// Full-text search over generated 20- and 100-year data folders, side by side with
// ripgrep counting the same term over the same folder (`rg -F -c TERM DIR`, all threads).
// The page cache is warm for both: every run reads the tree once before timing. The cold
// search and ripgrep run on every core and again pinned to four (second argument), with the
// CPU time of all their threads (`cpu_ms`, from getrusage) beside the wall time.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "search/report_index.h"
#include "search/report_search.h"
#include "search_tree.h"
#include "store/report_store.h"

extern char** environ;

namespace tomeliq::bench {
namespace {

constexpr const char* kTerm = "レビュー";

void warmPageCache(const SearchTree& tree) {
  SearchCache cache;
  ReportStore store(tree.root);
  (void)searchReports(cache, store, kTerm, 1);
}

double cpuMs(const rusage& r) {
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(r.ru_utime) + ms(r.ru_stime);
}

double processCpuMs() {
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  return cpuMs(r);
}

// While alive, this thread (and the threads and processes it starts) runs on the first
// `cores` cores it may use; 0 leaves it on all of them.
class PinnedToCores {
 public:
  explicit PinnedToCores(int cores) {
    if (cores <= 0 || ::sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < cores; ++cpu) {
      if (!CPU_ISSET(cpu, &saved_)) continue;
      CPU_SET(cpu, &pinned);
      ++kept;
    }
    active_ = ::sched_setaffinity(0, sizeof pinned, &pinned) == 0;
  }
  ~PinnedToCores() {
    if (active_) ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  PinnedToCores(const PinnedToCores&) = delete;
  PinnedToCores& operator=(const PinnedToCores&) = delete;

 private:
  cpu_set_t saved_{};
  bool active_ = false;
};

// Runs ripgrep with its output going nowhere, adding its CPU time to `cpu`; false when it
// cannot be started.
bool runRipgrep(const std::string& root, double* cpu = nullptr) {
  std::vector<std::string> args = {"rg", "-F", "-c", kTerm, root};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "rg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (cpu) *cpu += cpuMs(usage);
  // ripgrep exits 1 when nothing matched, 2 on an error.
  return WIFEXITED(status) && WEXITSTATUS(status) < 2;
}

// Arguments: years, and the cores to pin to (0: all).
void BM_SearchCold(benchmark::State& state) {
  const SearchTree& tree = searchTree(static_cast<int>(state.range(0)));
  warmPageCache(tree);
  ReportStore store(tree.root);
  PinnedToCores pinned(static_cast<int>(state.range(1)));
  std::int64_t total = 0;
  double cpu = 0;
  for (auto _ : state) {
    auto cache = std::make_unique<SearchCache>();  // the first search after start
    const double cpuBefore = processCpuMs();
    auto found = searchReports(*cache, store, kTerm, 100);
    cpu += processCpuMs() - cpuBefore;
    if (!found) state.SkipWithError(found.error().message.c_str());
    total = found ? found->total : 0;
    benchmark::DoNotOptimize(found);
    state.PauseTiming();
    cache.reset();  // freeing the cache is not the search's time
    state.ResumeTiming();
  }
  state.counters["reports"] = tree.reports;
  state.counters["tree_MB"] = static_cast<double>(tree.bytes) / 1e6;
  state.counters["lines"] = static_cast<double>(total);
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SearchCold)
    ->ArgNames({"years", "cores"})
    ->ArgsProduct({{20, 100}, {0, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Later searches; the folder watcher has reported nothing since, so no file is looked at.
void BM_SearchWarm(benchmark::State& state) {
  const SearchTree& tree = searchTree(static_cast<int>(state.range(0)));
  ReportStore store(tree.root);
  SearchCache cache;
  (void)searchReports(cache, store, kTerm, 100);
  (void)searchReports(cache, store, kTerm, 100);
  for (auto _ : state) {
    auto found = searchReports(cache, store, kTerm, 100);
    if (!found) state.SkipWithError(found.error().message.c_str());
    benchmark::DoNotOptimize(found);
  }
  state.counters["cache_MB"] = static_cast<double>(cache.index.memoryBytes()) / 1e6;
  state.counters["cache_per_tree_byte"] = static_cast<double>(cache.index.memoryBytes()) / static_cast<double>(tree.bytes);
  // The texts in the index's file, outside the process's memory.
  state.counters["file_MB"] = static_cast<double>(cache.index.fileBytes()) / 1e6;
}
BENCHMARK(BM_SearchWarm)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without a watcher: every search looks at every file's version.
void BM_SearchWarmLookOnly(benchmark::State& state) {
  const SearchTree& tree = searchTree(static_cast<int>(state.range(0)));
  ReportStore store(tree.root);
  SearchCache cache{WatchMode::lookOnly};
  (void)searchReports(cache, store, kTerm, 100);
  for (auto _ : state) {
    auto found = searchReports(cache, store, kTerm, 100);
    if (!found) state.SkipWithError(found.error().message.c_str());
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SearchWarmLookOnly)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments as for BM_SearchCold.
void BM_Ripgrep(benchmark::State& state) {
  const SearchTree& tree = searchTree(static_cast<int>(state.range(0)));
  if (!runRipgrep(tree.root)) {
    state.SkipWithError("rg is not installed (scripts/install-deps.sh --bench installs it)");
    return;
  }
  PinnedToCores pinned(static_cast<int>(state.range(1)));
  double cpu = 0;
  for (auto _ : state) {
    if (!runRipgrep(tree.root, &cpu)) state.SkipWithError("rg failed");
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Ripgrep)
    ->ArgNames({"years", "cores"})
    ->ArgsProduct({{20, 100}, {0, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tomeliq::bench
