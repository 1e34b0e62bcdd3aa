// Start-up time, memory (at start and after a search), font-matching requests and bridge
// round trips of the desktop window, measured against a bare GTK + WebKitGTK window in the same run. Each iteration is a fresh
// process on a private Xvfb display and a fresh temporary HOME, with an empty data folder or
// one of whole years of reports. `font_matches` counts the requests to fontconfig's matcher of
// the window and its web processes (font_match_count.c, preloaded).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "search_tree.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's standard output
};

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  Child child;
  if (posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  child.out = pipeFds[0];
  return child;
}

// Reads the child's output until a line starts with `prefix`; that line, or nothing at EOF.
std::optional<std::string> readUntil(int fd, const std::string& prefix, std::string& buffer) {
  for (;;) {
    std::size_t start = 0;
    for (std::size_t nl; (nl = buffer.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = buffer.substr(start, nl - start);
      if (line.rfind(prefix, 0) == 0) {
        buffer.erase(0, nl + 1);
        return line;
      }
    }
    buffer.erase(0, start);
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

void endChild(Child& child) {
  if (child.pid > 0) {
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);
  }
  if (child.out >= 0) close(child.out);
  child = {};
}

std::map<pid_t, std::vector<pid_t>> childrenByParent() {
  std::map<pid_t, std::vector<pid_t>> tree;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent;
    rest >> state >> parent;
    tree[parent].push_back(static_cast<pid_t>(std::stol(name)));
  }
  return tree;
}

// Memory of `root` and all its descendants, in MiB: the proportional set size, and the
// private part of it (the pages no other process shares, which other programs' use of the
// same libraries does not change).
struct TreeMemory {
  double pssMiB = 0;
  double privateMiB = 0;
};

TreeMemory treeMemory(pid_t root) {
  const auto tree = childrenByParent();
  std::vector<pid_t> todo{root};
  long pssKiB = 0, privateKiB = 0;
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string key; rollup >> key;) {
      long kib = 0;
      if (key == "Pss:") {
        rollup >> kib;
        pssKiB += kib;
      } else if (key == "Private_Clean:" || key == "Private_Dirty:") {
        rollup >> kib;
        privateKiB += kib;
      }
    }
    if (auto it = tree.find(pid); it != tree.end()) todo.insert(todo.end(), it->second.begin(), it->second.end());
  }
  return {static_cast<double>(pssKiB) / 1024.0, static_cast<double>(privateKiB) / 1024.0};
}

// One Xvfb for the whole run.
class Display {
 public:
  static const std::string& name() {
    static Display display;
    return display.name_;
  }

 private:
  Display() {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", fd, "-screen", "0", "1400x900x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char number[32] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    if (n <= 0) {
      std::fprintf(stderr, "Xvfb did not start\n");
      std::exit(1);
    }
    name_ = ":" + std::string(number, static_cast<std::size_t>(n));
    while (!name_.empty() && (name_.back() == '\n')) name_.pop_back();
  }
  ~Display() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid_ = -1;
  std::string name_;
};

// A data folder of `years` whole years ending with this one: 365 titled daily reports and 12
// monthly reports a year, each a few lines, as the page bench writes them. Made once per run.
const fs::path& yearsOfReports(int years) {
  static std::map<int, fs::path> made;
  static struct Remover {
    ~Remover() {
      std::error_code ec;
      for (const auto& [years, dir] : made) fs::remove_all(dir.parent_path(), ec);  // the folder mkdtemp made
    }
  } remover;
  if (auto it = made.find(years); it != made.end()) return it->second;
  char pattern[] = "/tmp/tomeliq-bench-data-XXXXXX";
  const fs::path root = fs::path(mkdtemp(pattern)) / "DailyReport";
  static const char* const kTitles[] = {"定例", "打ち合わせ", "作業報告", "出張", "研修", "顧客対応", "設計レビュー"};
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const int lastYear = local.tm_year + 1900;
  for (int year = lastYear - years + 1; year <= lastYear; ++year) {
    const fs::path dir = root / std::to_string(year);
    fs::create_directories(dir);
    char name[64];
    char text[160];
    for (int month = 1; month <= 12; ++month) {
      std::snprintf(name, sizeof name, "%02d-月報.%s", month, month % 2 == 0 ? "md" : "txt");
      std::snprintf(text, sizeof text, "%d-%02d\n# %d月の月報\n\n- まとめ\n", year, month, month);
      std::ofstream(dir / name, std::ios::binary) << text;
      for (int day = 1; day <= kDays[month - 1]; ++day) {
        const char* title = kTitles[(year * 372 + month * 31 + day) % 7];
        std::snprintf(name, sizeof name, "%02d%02d-%s.%s", month, day, title, day % 3 == 0 ? "md" : "txt");
        std::snprintf(text, sizeof text, "%d-%02d-%02d\n%s\n\n- 作業内容を記入\n- 明日の予定\n", year, month, day, title);
        std::ofstream(dir / name, std::ios::binary) << text;
      }
    }
  }
  return made.emplace(years, root).first->second;
}

// The data folder of `years` years of reports; none (an empty one) for 0.
fs::path dataOfYears(int years) { return years > 0 ? yearsOfReports(years) : fs::path(); }

// A fresh HOME, removed afterwards, with an empty data folder or one that links to `data`.
struct TempHome {
  fs::path dir;
  explicit TempHome(const fs::path& data = {}) {
    char pattern[] = "/tmp/tomeliq-bench-XXXXXX";
    dir = mkdtemp(pattern);
    fs::create_directories(dir / "Documents");
    fs::create_directories(dir / "font-matches");
    if (!data.empty()) {
      fs::create_directory_symlink(data, dir / "Documents" / "DailyReport");
    } else {
      fs::create_directories(dir / "Documents" / "DailyReport");
    }
  }
  ~TempHome() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> env() const {
    return {"HOME=" + dir.string(), "XDG_CONFIG_HOME=" + (dir / ".config").string(),
            "XDG_CACHE_HOME=" + (dir / ".cache").string(), "XDG_DATA_HOME=" + (dir / ".local/share").string(),
            "DISPLAY=" + Display::name(), "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin"),
            "LD_PRELOAD=" TOMELIQ_FONT_MATCH_COUNT, "TOMELIQ_FONT_COUNT_DIR=" + (dir / "font-matches").string()};
  }
  // The font-matching requests of every process started with env() so far.
  [[nodiscard]] double fontMatches() const {
    std::uint64_t total = 0;
    for (const auto& entry : fs::directory_iterator(dir / "font-matches")) {
      std::uint64_t n = 0;
      std::ifstream in(entry.path(), std::ios::binary);
      if (in.read(reinterpret_cast<char*>(&n), sizeof n)) total += n;
    }
    return static_cast<double>(total);
  }
};

// Spawn to the marker line, then the idle memory of the whole process tree and the font
// requests made by then; the data folder is `data`, or empty.
void measureStart(benchmark::State& state, const std::vector<std::string>& argv, const std::string& marker,
                  const fs::path& data = {}) {
  double pssSum = 0;
  double privateSum = 0;
  double fontMatches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TempHome home(data);
    state.ResumeTiming();
    const auto start = Clock::now();
    Child child = spawn(argv, home.env());
    std::string buffer;
    const auto line = readUntil(child.out, marker, buffer);
    const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (!line) {
      endChild(child);
      state.SkipWithError(("no '" + marker + "' from " + argv[0]).c_str());
      return;
    }
    state.SetIterationTime(elapsed);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // let it settle before memory is read
    const TreeMemory memory = treeMemory(child.pid);
    pssSum += memory.pssMiB;
    privateSum += memory.privateMiB;
    fontMatches += home.fontMatches();
    endChild(child);
  }
  state.counters["pss_MiB"] = benchmark::Counter(pssSum / static_cast<double>(state.iterations()));
  state.counters["private_MiB"] = benchmark::Counter(privateSum / static_cast<double>(state.iterations()));
  state.counters["font_matches"] = benchmark::Counter(fontMatches / static_cast<double>(state.iterations()));
}

// Spawn to the marker line, in seconds; nothing when the marker never comes.
std::optional<double> timeToMarker(const std::vector<std::string>& argv, const std::string& marker,
                                   const fs::path& data = {}) {
  TempHome home(data);
  const auto start = Clock::now();
  Child child = spawn(argv, home.env());
  std::string buffer;
  const auto line = readUntil(child.out, marker, buffer);
  const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  endChild(child);
  if (!line) return std::nullopt;
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The peer and the window started by turns, one of each per iteration, so that both see the
// same load on a shared machine; `ratio` is the window's median start over the peer's.
// The iteration time is the window's. Argument: the years of reports in the data folder.
void BM_DesktopWindowStartAgainstPeer(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  const fs::path data = dataOfYears(years);
  std::vector<double> peer;
  std::vector<double> window;
  for (auto _ : state) {
    state.PauseTiming();
    const auto peerTime = timeToMarker({TOMELIQ_PEER_WINDOW}, "answered");
    state.ResumeTiming();
    const auto windowTime = timeToMarker({TOMELIQ_MEASURED_WINDOW}, "answered ListMonthOutline", data);
    if (!peerTime || !windowTime) {
      state.SkipWithError(peerTime ? "no first listing from the window" : "no answer from the peer");
      return;
    }
    state.SetIterationTime(*windowTime);
    peer.push_back(*peerTime);
    window.push_back(*windowTime);
  }
  state.counters["peer_ms"] = median(peer) * 1000;
  state.counters["ratio"] = median(window) / median(peer);
}

void BM_PeerWindowStart(benchmark::State& state) {
  std::vector<std::string> argv = {TOMELIQ_PEER_WINDOW};
  if (state.range(0) != 0) argv.push_back("--accel");
  measureStart(state, argv, "answered");
}

// Arguments: accelerated compositing (1) or not (0), and the years of reports in the data folder.
void BM_DesktopWindowStart(benchmark::State& state) {
  std::vector<std::string> argv = {TOMELIQ_MEASURED_WINDOW};
  if (state.range(0) != 0) argv.push_back("--accel");
  const int years = static_cast<int>(state.range(1));
  measureStart(state, argv, "answered ListMonthOutline", dataOfYears(years));
}

// The window once the page has searched, settled: what the search keeps is in its memory.
// Arguments: the years of reports, and their size: 0 for the few lines of the folder above,
// 1 for about 1.6 kB each (the search bench's folder, nearer to real reports).
void BM_DesktopWindowSearched(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  const bool realSize = state.range(1) != 0;
  // A term in every daily report of the small folder, and in about one line in ten of the other.
  const std::string term = realSize ? "レビュー" : "作業内容";
  const fs::path data = realSize ? fs::path(tomeliq::bench::searchTree(years).root) : yearsOfReports(years);
  measureStart(state, {TOMELIQ_MEASURED_WINDOW, "--search", term}, "searched ", data);
  state.counters["text_MB"] =
      realSize ? static_cast<double>(tomeliq::bench::searchTree(years).bytes) / 1e6 : 0.0;
}

// Spawn to the first answer of any call, the same moment the peer is timed to; the difference
// from BM_DesktopWindowStart is the page's own start-up work before it lists the months.
void BM_DesktopWindowFirstCall(benchmark::State& state) {
  measureStart(state, {TOMELIQ_MEASURED_WINDOW}, "answered ");
}

// 1,000 sequential GetConfig calls from the page; the iteration time is the median call.
void BM_DesktopBridgeRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    TempHome home;
    Child child = spawn({TOMELIQ_MEASURED_WINDOW, "--roundtrips", "1000"}, home.env());
    std::string buffer;
    const auto line = readUntil(child.out, "roundtrip_", buffer);
    endChild(child);
    double median = 0, mean = 0;
    if (!line || std::sscanf(line->c_str(), "roundtrip_median_mean_ms [%lf,%lf]", &median, &mean) != 2) {
      state.SkipWithError(("no round-trip figure: " + line.value_or("(none)")).c_str());
      return;
    }
    state.SetIterationTime(median / 1000.0);
    state.counters["mean_ms"] = mean;
  }
}

// Argument: 1 with WebKit's accelerated compositing, 0 without.
BENCHMARK(BM_PeerWindowStart)->ArgName("accel")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopWindowStart)
    ->ArgNames({"accel", "years"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 100})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopWindowStartAgainstPeer)
    ->ArgName("years")
    ->Arg(1)
    ->Arg(100)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopWindowSearched)
    ->ArgNames({"years", "real_size"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopWindowFirstCall)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopBridgeRoundTrip)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
