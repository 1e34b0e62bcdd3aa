/*
 * Writes throwaway data folders for the benchmarks and hands out one for each number of years
 * asked for. reportTree finds or builds an OwnedTree under a lock; its constructor makes a
 * temporary folder and fills it, counting the reports as they are written. A static map owns the
 * trees, so a returned reference holds until exit, when the destructors remove the folders.
 */
#include "report_tree.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace tomeliq::bench {

namespace {

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

class OwnedTree {
 public:
  explicit OwnedTree(int years) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tomeliq-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    tree.root = pattern + "/DailyReport";
    tree.firstYear = 2026 - years + 1;
    tree.lastYear = 2026;
    build();
  }
  ~OwnedTree() {
    std::error_code ignored;
    // The parent is the folder mkdtemp made; removing root alone would leave it behind.
    std::filesystem::remove_all(std::filesystem::path(tree.root).parent_path(), ignored);
  }
  ReportTree tree;

 private:
  void build() {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static const char* const kTitles[] = {"定例", "打ち合わせ", "作業報告", "出張", "研修"};
    const std::string body(600, 'x');
    const std::filesystem::path root(tree.root);
    std::filesystem::create_directories(root / "backup");
    writeText(root / "readme.md", "not a report");
    writeText(root / "backup" / "1220.txt", "not a report either");
    for (int year = tree.firstYear; year <= tree.lastYear; ++year) {
      const std::filesystem::path dir = root / std::to_string(year);
      std::filesystem::create_directories(dir / "attachments");
      writeText(dir / "attachments" / "0101.txt", "ignored");
      writeText(dir / "notes.txt", "ignored");
      writeText(dir / "0101.TXT", "ignored");
      int days = 0;
      for (int month = 1; month <= 12; ++month) {
        char name[64];
        std::snprintf(name, sizeof name, "%02d-月報.%s", month, month % 2 == 0 ? "md" : "txt");
        writeText(dir / name, body);
        ++tree.monthlyCount;
        // The table adds up to 365, so the second test never cuts a year short. February has 28
        // days in leap years too.
        for (int day = 1; day <= kDays[month - 1] && days < 365; ++day, ++days) {
          // For 3 May, (5 * 31 + 3) % 5 = 3 picks the fourth title and 3 % 3 = 0 picks md, giving
          // 0503-出張.md.
          std::snprintf(name, sizeof name, "%02d%02d-%s.%s", month, day, kTitles[(month * 31 + day) % 5],
                        day % 3 == 0 ? "md" : "txt");
          writeText(dir / name, body);
          ++tree.dailyCount;
        }
      }
    }
  }
};

}  // namespace

const ReportTree& reportTree(int years) {
  static std::mutex guard;
  static std::map<int, std::unique_ptr<OwnedTree>> owned;
  const std::lock_guard lock(guard);
  // A new key starts as null and stays null if building throws, so the next call tries again.
  auto& tree = owned[years];
  if (!tree) tree = std::make_unique<OwnedTree>(years);
  return tree->tree;
}

}  // namespace tomeliq::bench
