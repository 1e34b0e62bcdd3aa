// The store's operations on a twenty-year data folder (the scan also on a hundred years),
// each beside the plain system calls that are its floor.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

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
void saveChecked(benchmark::State& state, const std::string& bytes) {
  const ReportTree& tree = reportTree();
  const ReportStore store(tree.root);
  auto opened = store.OpenOrCreateDaily(tree.lastYear, 6, 15, "日報", "txt");
  if (!opened) {
    state.SkipWithError("no report to save");
    return;
  }
  const std::string path(opened->fullPath());
  auto first = store.SaveReportChecked(path, opened->version, bytes);
  if (!first || first->conflict) {
    state.SkipWithError("the first save failed");
    return;
  }
  std::optional<FileVersion> version = first->record->version;
  for (auto _ : state) {
    auto saved = store.SaveReportChecked(path, version, bytes);
    if (!saved || saved->conflict) {
      state.SkipWithError("save failed");
      break;
    }
    version = saved->record->version;
    benchmark::DoNotOptimize(saved);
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
void BM_StableHashBytes1MiB(benchmark::State& state) {
  const std::string& bytes = mebibyte();
  for (auto _ : state) benchmark::DoNotOptimize(stableHashBytes(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_StableHashBytes1MiB)->Unit(benchmark::kMicrosecond);

// The same durable replacement with bare system calls: temporary file, write, fsync, close,
// rename over the target, fsync of the folder.
void BM_RawAtomicWrite1MiB(benchmark::State& state) {
  const ReportTree& tree = reportTree();
  const std::string dir = tree.root + "/" + std::to_string(tree.lastYear);
  const std::string target = dir + "/raw-target.txt";
  const std::string temp = dir + "/.raw-target.tmp";
  const std::string& bytes = mebibyte();
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
      state.SkipWithError("raw write failed");
      break;
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dfd);
    ::close(dfd);
  }
  ::unlink(target.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_RawAtomicWrite1MiB)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tomeliq::bench
