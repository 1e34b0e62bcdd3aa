// The store's operations on a twenty-year data folder (the scan also on a hundred years),
// each beside the plain system calls that are its floor.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "report_tree.h"
#include "store/report_json.h"
#include "store/report_store.h"
#include "util/bytes_hash.h"

namespace tomeliq::bench {
namespace {

// Counts the entries of `path` and of every folder below it.
std::size_t walk(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0'))) continue;
    ++count;
    if (e->d_type == DT_DIR) count += walk(path + "/" + e->d_name);
  }
  ::closedir(dir);
  return count;
}

void rawWalk(benchmark::State& state, int years) {
  const ReportTree& tree = reportTree(years);
  std::size_t entries = 0;
  for (auto _ : state) {
    entries = walk(tree.root);
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}

void scanAll(benchmark::State& state, int years) {
  const ReportTree& tree = reportTree(years);
  const ReportStore store(tree.root);
  for (auto _ : state) {
    auto scan = store.scanAllReports();
    if (!scan || scan->daily.size() != static_cast<std::size_t>(tree.dailyCount) ||
        scan->monthly.size() != static_cast<std::size_t>(tree.monthlyCount)) {
      state.SkipWithError("scan did not find every report");
      break;
    }
    benchmark::DoNotOptimize(scan);
  }
}

// Twenty years, and a hundred for how the scan grows beside the walk.
void BM_RawWalk(benchmark::State& state) { rawWalk(state, 20); }
BENCHMARK(BM_RawWalk)->Unit(benchmark::kMicrosecond);
void BM_ScanAllReports(benchmark::State& state) { scanAll(state, 20); }
BENCHMARK(BM_ScanAllReports)->Unit(benchmark::kMicrosecond);
void BM_RawWalk_100y(benchmark::State& state) { rawWalk(state, 100); }
BENCHMARK(BM_RawWalk_100y)->Unit(benchmark::kMicrosecond);
void BM_ScanAllReports_100y(benchmark::State& state) { scanAll(state, 100); }
BENCHMARK(BM_ScanAllReports_100y)->Unit(benchmark::kMicrosecond);

void BM_ListMonths(benchmark::State& state) {
  const ReportTree& tree = reportTree();
  const ReportStore store(tree.root);
  for (auto _ : state) {
    auto listing = store.listMonthsAt(tree.lastYear, 12);
    if (!listing || listing->size() != static_cast<std::size_t>(tree.monthlyCount)) {
      state.SkipWithError("listing is incomplete");
      break;
    }
    benchmark::DoNotOptimize(listing);
  }
}
BENCHMARK(BM_ListMonths)->Unit(benchmark::kMicrosecond);

// The months' outline the page lists at start, and its reply text, at a hundred years.
void BM_ListOutline_100y(benchmark::State& state) {
  const ReportTree& tree = reportTree(100);
  const ReportStore store(tree.root);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto outline = store.outlineAt(tree.lastYear, 12);
    if (!outline || outline->size() != 100) {
      state.SkipWithError("outline is incomplete");
      break;
    }
    bytes = toJsonText(*outline).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["text_kB"] = static_cast<double>(bytes) / 1000;
}
BENCHMARK(BM_ListOutline_100y)->Unit(benchmark::kMicrosecond);

// The listing's reply text, as the bridge sends it: about 2 MiB at twenty years.
void BM_ListMonthsText(benchmark::State& state) {
  const ReportTree& tree = reportTree();
  const ReportStore store(tree.root);
  auto listing = store.listMonthsAt(tree.lastYear, 12);
  if (!listing) {
    state.SkipWithError("no listing");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = toJsonText(*listing);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ListMonthsText)->Unit(benchmark::kMicrosecond);

void BM_OpenOrCreateDailyNew(benchmark::State& state) {
  const ReportTree& tree = reportTree();
  const ReportStore store(tree.root);
  const std::int64_t year = tree.lastYear + 1;
  for (auto _ : state) {
    auto doc = store.OpenOrCreateDaily(year, 1, 1, "日報", "txt");
    if (!doc || !doc->isCreated || doc->copiedFrom.empty()) {
      state.SkipWithError("the new report was not created with carry-over");
      break;
    }
    state.PauseTiming();
    ::unlink(std::string(doc->fullPath()).c_str());
    state.ResumeTiming();
  }
  std::filesystem::remove_all(store.yearDir(year));
}
BENCHMARK(BM_OpenOrCreateDailyNew)->Unit(benchmark::kMicrosecond);

const std::string& mebibyte() {
  static const std::string bytes = [] {
    std::string s(1 << 20, '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
  }();
  return bytes;
}

// One durable replacement with bare system calls beside the reports: temporary file, write,
// fsync, close, rename over the target, fsync of the folder.
class RawAtomicWrite {
 public:
  RawAtomicWrite()
      : dir_(reportTree().root + "/" + std::to_string(reportTree().lastYear)),
        target_(dir_ + "/raw-target.txt"),
        temp_(dir_ + "/.raw-target.tmp") {}
  ~RawAtomicWrite() { ::unlink(target_.c_str()); }
  RawAtomicWrite(const RawAtomicWrite&) = delete;
  RawAtomicWrite& operator=(const RawAtomicWrite&) = delete;

  bool operator()(const std::string& bytes) const {
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
      return false;
    }
    const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dfd);
    ::close(dfd);
    return true;
  }

 private:
  std::string dir_, target_, temp_;
};

void BM_SaveReport1MiB(benchmark::State& state) {
  const ReportTree& tree = reportTree();
  const ReportStore store(tree.root);
  const std::string& bytes = mebibyte();
  for (auto _ : state) {
    auto doc = store.SaveReport("daily", tree.lastYear, 6, 15, bytes, "日報", "txt");
    if (!doc || doc->isCreated) {
      state.SkipWithError("save failed");
      break;
    }
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SaveReport1MiB)->Unit(benchmark::kMicrosecond);

// 1 MiB of Japanese text: three-byte characters with a line break now and then.
const std::string& japaneseMebibyte() {
  static const std::string bytes = [] {
    const std::string line = "本日は顧客訪問の準備と資料の見直しを行った。明日は定例会議。\n";
    std::string s;
    while (s.size() + line.size() <= (1u << 20)) s += line;
    s.append((1u << 20) - s.size(), 'a');
    return s;
  }();
  return bytes;
}

// The page's save: based on the version the last save gave, checked against the file (its
// stamp, then its bytes' hash) under the folder's lock, then written.
class CheckedSave {
 public:
  explicit CheckedSave(const std::string& bytes) : store_(reportTree().root), bytes_(bytes) {
    auto opened = store_.OpenOrCreateDaily(reportTree().lastYear, 6, 15, "日報", "txt");
    if (!opened) return;
    path_ = opened->fullPath();
    version_ = opened->version;
    ready_ = (*this)();
  }
  // False when there was no report to save, or a save failed.
  bool operator()() {
    if (path_.empty()) return false;
    auto saved = store_.SaveReportChecked(path_, version_, bytes_);
    if (!saved || saved->conflict) return false;
    version_ = saved->record->version;
    return true;
  }
  [[nodiscard]] bool ready() const { return ready_; }

 private:
  const ReportStore store_;
  const std::string& bytes_;
  std::string path_;
  std::optional<FileVersion> version_;
  bool ready_ = false;
};

void saveChecked(benchmark::State& state, const std::string& bytes) {
  CheckedSave save(bytes);
  if (!save.ready()) {
    state.SkipWithError("the first save failed");
    return;
  }
  for (auto _ : state) {
    if (!save()) {
      state.SkipWithError("save failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void BM_SaveReportChecked1MiB(benchmark::State& state) { saveChecked(state, mebibyte()); }
BENCHMARK(BM_SaveReportChecked1MiB)->Unit(benchmark::kMicrosecond);
void BM_SaveReportChecked1MiB_Japanese(benchmark::State& state) { saveChecked(state, japaneseMebibyte()); }
BENCHMARK(BM_SaveReportChecked1MiB_Japanese)->Unit(benchmark::kMicrosecond);

// The versions' hash of 1 MiB, beside the stable one the names on disk keep (XXH64), which the
// versions took before.
void BM_HashBytes1MiB(benchmark::State& state) {
  const std::string& bytes = mebibyte();
  for (auto _ : state) benchmark::DoNotOptimize(hashBytes(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_HashBytes1MiB)->Unit(benchmark::kMicrosecond);
// The same hash taken in the 64 KiB pieces a file is read in, as a save over a large report does.
void BM_HashBytesInPieces1MiB(benchmark::State& state) {
  const std::string_view bytes = mebibyte();
  constexpr std::size_t kPiece = 64 * 1024;
  for (auto _ : state) {
    BytesHasher hasher;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) hasher.feed(bytes.substr(at, kPiece));
    benchmark::DoNotOptimize(hasher.value());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_HashBytesInPieces1MiB)->Unit(benchmark::kMicrosecond);
void BM_StableHashBytes1MiB(benchmark::State& state) {
  const std::string& bytes = mebibyte();
  for (auto _ : state) benchmark::DoNotOptimize(stableHashBytes(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_StableHashBytes1MiB)->Unit(benchmark::kMicrosecond);

// The save's peer: the same durable replacement with bare system calls.
void BM_RawAtomicWrite1MiB(benchmark::State& state) {
  const RawAtomicWrite raw;
  const std::string& bytes = mebibyte();
  for (auto _ : state) {
    if (!raw(bytes)) {
      state.SkipWithError("raw write failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_RawAtomicWrite1MiB)->Unit(benchmark::kMicrosecond);

// Wall and CPU time of this thread, in microseconds.
struct Clocks {
  double wall = 0;
  double cpu = 0;
  static Clocks now() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    const auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration<double, std::micro>(wall).count(), t.tv_sec * 1e6 + t.tv_nsec / 1e3};
  }
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// A save beside its peer in one loop: each iteration times one save and one bare write back to
// back, in turns first, so that the load of a shared machine, which swings by more than the
// difference measured, falls on both alike. The counters are the medians of the pairs' ratios,
// and of what the save took beyond the bare write (µs), which a slower disk moves less.
void pairedWithRaw(benchmark::State& state, const std::function<bool()>& save) {
  const RawAtomicWrite raw;
  const std::string& bytes = mebibyte();
  std::vector<double> wall, cpu, wallBeyond, cpuBeyond;
  bool saveFirst = false;
  for (auto _ : state) {
    const Clocks start = Clocks::now();
    bool done = saveFirst ? save() : raw(bytes);
    const Clocks middle = Clocks::now();
    done = done && (saveFirst ? raw(bytes) : save());
    const Clocks end = Clocks::now();
    if (!done) {
      state.SkipWithError("a write failed");
      break;
    }
    const Clocks& saveStart = saveFirst ? start : middle;
    const Clocks& saveEnd = saveFirst ? middle : end;
    const Clocks& rawStart = saveFirst ? middle : start;
    const Clocks& rawEnd = saveFirst ? end : middle;
    wall.push_back((saveEnd.wall - saveStart.wall) / (rawEnd.wall - rawStart.wall));
    cpu.push_back((saveEnd.cpu - saveStart.cpu) / (rawEnd.cpu - rawStart.cpu));
    wallBeyond.push_back((saveEnd.wall - saveStart.wall) - (rawEnd.wall - rawStart.wall));
    cpuBeyond.push_back((saveEnd.cpu - saveStart.cpu) - (rawEnd.cpu - rawStart.cpu));
    saveFirst = !saveFirst;
  }
  state.counters["wall_ratio"] = median(std::move(wall));
  state.counters["cpu_ratio"] = median(std::move(cpu));
  state.counters["wall_beyond_us"] = median(std::move(wallBeyond));
  state.counters["cpu_beyond_us"] = median(std::move(cpuBeyond));
}

void BM_SaveReport1MiB_BesideRaw(benchmark::State& state) {
  const ReportStore store(reportTree().root);
  pairedWithRaw(state, [&] {
    auto doc = store.SaveReport("daily", reportTree().lastYear, 6, 15, mebibyte(), "日報", "txt");
    return doc && !doc->isCreated;
  });
}
BENCHMARK(BM_SaveReport1MiB_BesideRaw)->Unit(benchmark::kMicrosecond);
void BM_SaveReportChecked1MiB_BesideRaw(benchmark::State& state) {
  CheckedSave save(mebibyte());
  pairedWithRaw(state, [&] { return save(); });
}
BENCHMARK(BM_SaveReportChecked1MiB_BesideRaw)->Unit(benchmark::kMicrosecond);
void BM_SaveReportChecked1MiB_Japanese_BesideRaw(benchmark::State& state) {
  CheckedSave save(japaneseMebibyte());
  pairedWithRaw(state, [&] { return save(); });
}
BENCHMARK(BM_SaveReportChecked1MiB_Japanese_BesideRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tomeliq::bench
