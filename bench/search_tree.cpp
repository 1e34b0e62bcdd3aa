/*
 * Generates folders of Japanese work reports for benchmarks, one for each number of years asked
 * for. A generator with a fixed seed picks the phrases and titles, so a given size gets the same
 * names and texts in every run; files and folders then get modification times that follow the
 * report dates. searchTree builds a size on its first request and keeps it in a static map, whose
 * OwnedTree destructors remove the folders at exit.
 */
#include "search_tree.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tomeliq::bench {

namespace {

// Pieces that a day's lines are put together from, in the forms real reports mix.
const char* const kSubjects[] = {"顧客", "ＡＰＩ", "API", "サーバー", "ﾃｽﾄ環境", "テスト環境", "見積もり", "設計書",
                                 "議事録", "請求書", "データベース", "ログイン画面", "バッチ処理", "新人研修",
                                 "予算", "DB移行", "ＰＲ", "Review"};
// One of these ten contains レビュー, the term the search benchmark looks for, so about one line in
// ten matches; editing the list shifts its results.
const char* const kActions[] = {"の確認を行った", "について打ち合わせ", "を修正した", "のレビューを依頼した",
                                "を作成中", "の不具合を調査した", "の資料をまとめた", "を先方へ送付した",
                                "の進め方を相談した", "を見直した"};
const char* const kNotes[] = {"。", "。明日も継続する。", "。特に問題なし。", "（２件）。", "、残り１２件。",
                              "。課長に報告済み。", "。次回は来週の月曜日。", "、対応完了。"};
const char* const kTitles[] = {"定例", "打ち合わせ", "作業報告", "出張", "研修", ""};

class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  std::size_t below(std::size_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat in short cycles, so only the top 31 are used. n must
    // not be 0.
    return static_cast<std::size_t>(state_ >> 33) % n;
  }

 private:
  std::uint64_t state_;
};

template <std::size_t N>
const char* pick(Lcg& r, const char* const (&list)[N]) {
  return list[r.below(N)];
}

// Stops at the first line that reaches targetBytes, then adds the closing section, so the text
// comes out longer than asked.
std::string report(Lcg& r, std::size_t targetBytes) {
  std::string text = "## 本日の作業\n";
  while (text.size() < targetBytes) {
    text += "- ";
    // Separate statements fix the order of the draws; the operands of one + expression may be
    // evaluated in either order, which could change the text between compilers.
    text += pick(r, kSubjects);
    text += pick(r, kActions);
    text += pick(r, kNotes);
    text += '\n';
  }
  text += "\n## 明日の予定\n- 引き続き対応\n";
  return text;
}

// Written on the day it reports, as a real tree's files were.
void writeText(const std::filesystem::path& path, const std::string& text, int year, int month, int day) {
  {
    // The block closes the stream before the time is set; a later flush would stamp the file with
    // the present again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  const auto days = std::chrono::sys_days(std::chrono::year(year) / month / day);
  const auto sinceNow = std::chrono::sys_seconds(days) + std::chrono::hours(18) - std::chrono::system_clock::now();
  // The file clock may count from another epoch than the system clock, so the time is carried over
  // as a distance from now: 18:00 UTC yesterday, seen at 18:00 UTC today, is -24 hours.
  const auto when = std::filesystem::file_time_type::clock::now() +
                    std::chrono::duration_cast<std::filesystem::file_time_type::duration>(sinceNow);
  std::filesystem::last_write_time(path, when);
}

class OwnedTree {
 public:
  // years must be at least 1: with 0 no year folder is made, and reading the December report's
  // time at the end throws.
  explicit OwnedTree(int years) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tomeliq-search-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    tree.root = pattern + "/DailyReport";
    tree.years = years;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    Lcg r(20070101);
    const int lastYear = 2026;
    for (int year = lastYear - years + 1; year <= lastYear; ++year) {
      const std::filesystem::path dir = std::filesystem::path(tree.root) / std::to_string(year);
      std::filesystem::create_directories(dir);
      for (int month = 1; month <= 12; ++month) {
        char name[64];
        std::snprintf(name, sizeof name, "%02d-月報.md", month);
        std::string text = report(r, 1600);
        writeText(dir / name, text, year, month, 28);
        tree.bytes += text.size();
        ++tree.reports;
        for (int day = 1; day <= kDays[month - 1]; ++day) {
          std::snprintf(name, sizeof name, "%02d%02d-%s.%s", month, day, pick(r, kTitles), day % 3 ? "txt" : "md");
          text = report(r, 1550);
          writeText(dir / name, text, year, month, day);
          tree.bytes += text.size();
          ++tree.reports;
        }
      }
      // Creating files changes the folder's own time, so it is set after the last write, to that
      // of the December monthly report. The root follows once its year folders exist.
      std::filesystem::last_write_time(dir, std::filesystem::last_write_time(dir / "12-月報.md"));
    }
    std::filesystem::last_write_time(tree.root, std::filesystem::last_write_time(dir12(tree.root, lastYear)));
  }
  static std::filesystem::path dir12(const std::string& root, int year) {
    return std::filesystem::path(root) / std::to_string(year) / "12-月報.md";
  }
  ~OwnedTree() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(tree.root).parent_path(), ignored);
  }
  SearchTree tree;
};

}  // namespace

const SearchTree& searchTree(int years) {
  static std::map<int, std::unique_ptr<OwnedTree>> trees;
  auto& owned = trees[years];
  if (!owned) owned = std::make_unique<OwnedTree>(years);
  return owned->tree;
}

}  // namespace tomeliq::bench
