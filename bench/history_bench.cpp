// The cost of the history on a save, beside the same save without it, for a small report and
// for 1 MiB; and the size of the history after a simulated year of daily editing.
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_database.h"
#include "history/report_history.h"
#include "store/report_store.h"

namespace tomeliq::bench {
namespace {

// A folder of its own under the temporary folder, removed afterwards.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tomeliq-history-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] std::string at(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// Two texts of `size` bytes, lines of Japanese, differing in one line, saved in turn.
std::pair<std::string, std::string> twoTexts(std::size_t size) {
  std::string a;
  for (int i = 0; a.size() < size; ++i) a += "作業メモ " + std::to_string(i) + " 設計と実装の確認\n";
  // Cut at a character's start and pad with ASCII: a report that is not whole UTF-8 opens read-only.
  a.resize(size);
  std::size_t cut = size;
  while (cut > 0 && (static_cast<unsigned char>(a[cut - 1]) & 0xC0) == 0x80) --cut;
  if (cut > 0 && static_cast<unsigned char>(a[cut - 1]) >= 0xC0) --cut;
  a.replace(cut, std::string::npos, size - cut, '.');
  std::string b = a;
  b.replace(0, std::string_view("作業").size(), "要点");  // as many bytes, still UTF-8
  return {a, b};
}

enum Mode : std::int64_t {
  kWithout = 0,        // no history attached
  kWithHistory = 1,    // the history at its pace: the first save keeps the text before it and
                       // the new one; the next ones within five minutes replace the window's
  kEverySnapshot = 2,  // the clock moves five minutes each save, so every save keeps one
};

void BM_SaveReport(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const auto mode = static_cast<Mode>(state.range(1));
  Scratch scratch;
  auto now = std::make_shared<std::chrono::system_clock::time_point>(std::chrono::system_clock::now());
  std::shared_ptr<ReportHistory> history;
  if (mode != kWithout) {
    history = std::make_shared<ReportHistory>(scratch.at("share/Brivane/history.sqlite3"), [now] { return *now; });
  }
  const ReportStore store(scratch.at("data"), history);
  const auto [a, b] = twoTexts(size);
  if (!store.SaveReport("daily", 2026, 12, 20, a, "日報", "txt")) state.SkipWithError("first save failed");
  bool flip = false;
  for (auto _ : state) {
    if (mode == kEverySnapshot) *now += std::chrono::minutes(5);
    flip = !flip;
    auto doc = store.SaveReport("daily", 2026, 12, 20, flip ? b : a, "日報", "txt");
    if (!doc) {
      state.SkipWithError(("save failed: " + doc.error().message).c_str());
      break;
    }
    benchmark::DoNotOptimize(doc);
  }
  if (history) {
    if (!history->problem().empty()) state.SkipWithError(history->problem().c_str());
    auto kept = history->listReport(store.dataDir(), "daily:2026-12-20");
    state.counters["snapshots"] = kept ? static_cast<double>(kept->size()) : -1.0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_SaveReport)
    ->ArgNames({"bytes", "history"})
    ->ArgsProduct({{2 * 1024, 1 << 20}, {kWithout, kWithHistory, kEverySnapshot}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same save with and without the history in turn, each timed on its own, so that both meet
// the same disk at the same moment; the counters are the medians and their ratio.
void BM_SaveSideBySide(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const bool everySnapshot = state.range(1) == kEverySnapshot;
  Scratch scratch;
  auto now = std::make_shared<std::chrono::system_clock::time_point>(std::chrono::system_clock::now());
  auto history = std::make_shared<ReportHistory>(scratch.at("share/Brivane/history.sqlite3"), [now] { return *now; });
  const ReportStore plain(scratch.at("plain"));
  const ReportStore kept(scratch.at("kept"), history);
  const auto [a, b] = twoTexts(size);
  (void)plain.SaveReport("daily", 2026, 12, 20, a, "日報", "txt");
  (void)kept.SaveReport("daily", 2026, 12, 20, a, "日報", "txt");
  std::vector<double> without, with;
  bool flip = false;
  for (auto _ : state) {
    if (everySnapshot) *now += std::chrono::minutes(5);
    flip = !flip;
    const std::string& text = flip ? b : a;
    auto timed = [&](const ReportStore& store) {
      const auto start = std::chrono::steady_clock::now();
      const auto saved = store.SaveReport("daily", 2026, 12, 20, text, "日報", "txt");
      const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
      if (!saved) state.SkipWithError(("save failed: " + saved.error().message).c_str());
      return took.count();
    };
    // Alternate which goes first, so neither always follows the other's fsync.
    if (flip) {
      without.push_back(timed(plain));
      with.push_back(timed(kept));
    } else {
      with.push_back(timed(kept));
      without.push_back(timed(plain));
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double w = median(without), h = median(with);
  state.counters["without_us"] = w;
  state.counters["with_us"] = h;
  state.counters["ratio"] = w > 0 ? h / w : 0;
  if (!history->problem().empty()) state.SkipWithError(history->problem().c_str());
}
BENCHMARK(BM_SaveSideBySide)
    ->ArgNames({"bytes", "history"})
    ->ArgsProduct({{2 * 1024, 1 << 20}, {kWithHistory, kEverySnapshot}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0)
    ->UseRealTime();

// A year of work: 250 working days of 40 saves each, twelve minutes apart from nine o'clock,
// each day's report growing to about 3 KB; every day is a new session, which thins the history.
void BM_HistoryAfterAYear(benchmark::State& state) {
  for (auto _ : state) {
    Scratch scratch;
    const std::string dbPath = scratch.at("share/Brivane/history.sqlite3");
    auto now = std::make_shared<std::chrono::system_clock::time_point>(
        std::chrono::sys_days(std::chrono::year(2026) / 1 / 5) + std::chrono::hours(9));
    int workdays = 0;
    for (int d = 0; workdays < 250; ++d) {
      const auto date = std::chrono::year_month_day(std::chrono::sys_days(std::chrono::year(2026) / 1 / 5) +
                                                    std::chrono::days(d));
      const auto weekday = std::chrono::weekday(std::chrono::sys_days(date)).c_encoding();
      if (weekday == 0 || weekday == 6) continue;
      ++workdays;
      *now = std::chrono::sys_days(date) + std::chrono::hours(9);
      auto history = std::make_shared<ReportHistory>(dbPath, [now] { return *now; });
      const ReportStore store(scratch.at("data"), history);
      const auto y = static_cast<int>(date.year());
      const auto m = static_cast<unsigned>(date.month());
      const auto dd = static_cast<unsigned>(date.day());
      std::string text = std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(dd) + " の作業\n";
      for (int save = 0; save < 40; ++save) {
        text += "・" + std::to_string(save) + " 件目の作業: 打ち合わせと資料の修正、レビュー対応\n";
        if (!store.SaveReport("daily", y, m, dd, text, "日報", "txt")) {
          state.SkipWithError("save failed");
          return;
        }
        *now += std::chrono::minutes(12);
      }
      if (!history->problem().empty()) {
        state.SkipWithError(history->problem().c_str());
        return;
      }
    }
    // Retention as the next session would see it.
    auto last = std::make_shared<ReportHistory>(dbPath, [now] { return *now; });
    (void)last->thin();
    last.reset();
    auto db = HistoryDatabase::open(dbPath);
    if (!db) {
      state.SkipWithError(db.error().message.c_str());
      return;
    }
    state.counters["snapshots"] = static_cast<double>((*db)->snapshotCount().value_or(-1));
    state.counters["contents"] = static_cast<double>((*db)->contentCount().value_or(-1));
    db->reset();
    std::error_code ec;
    state.counters["db_bytes"] = static_cast<double>(std::filesystem::file_size(dbPath, ec));
    const auto wal = std::filesystem::file_size(dbPath + "-wal", ec);
    state.counters["wal_bytes"] = ec ? 0.0 : static_cast<double>(wal);
  }
}
BENCHMARK(BM_HistoryAfterAYear)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tomeliq::bench
