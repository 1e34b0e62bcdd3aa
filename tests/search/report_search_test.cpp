#include "search/report_search.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace tomeliq {
namespace {

using testing::TempFolder;

// Paths are UTF-8 text; a narrow path on Windows would be read in the ANSI code page.
std::filesystem::path fsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// Where the index keeps its texts: every search must find the same in each.
enum class TextsKept {
  inFile,         // a file in the cache folder
  inMemory,       // no cache folder
  noFileCanBeMade  // a cache folder that cannot be made, so in memory after all
};

std::string keptName(const ::testing::TestParamInfo<TextsKept>& info) {
  switch (info.param) {
    case TextsKept::inFile: return "InFile";
    case TextsKept::inMemory: return "InMemory";
    case TextsKept::noFileCanBeMade: return "NoFileCanBeMade";
  }
  return "";
}

// A data folder on disk, searched through one index that lives as long as the test.
class ReportSearchTest : public ::testing::TestWithParam<TextsKept> {
 protected:
  // The cache folder for the index's file, as the test's parameter says.
  std::string indexFolder() const {
    switch (GetParam()) {
      case TextsKept::inFile: return tmp.at("cache/Brivane");
      case TextsKept::inMemory: return "";
      case TextsKept::noFileCanBeMade:
        tmp.put("not-a-folder", "a file where the cache folder's parent would be");
        return tmp.at("not-a-folder/Brivane");
    }
    return "";
  }

  void put(const std::string& rel, const std::string& content) const { tmp.put("data/" + rel, content); }

  SearchResult search(const std::string& query, std::int64_t limit = 100) {
    auto found = searchReports(cache, store, query, limit);
    EXPECT_TRUE(found) << query << ": " << (found ? "" : found.error().message);
    return found ? *found : SearchResult{};
  }

  // "<dateKey>:<line>" of each hit, in order.
  static std::vector<std::string> places(const SearchResult& r) {
    std::vector<std::string> out;
    for (const SearchHit& h : r.hits) out.push_back(std::string(h.report.dateKey()) + ":" + std::to_string(h.line));
    return out;
  }

  TempFolder tmp;
  ReportStore store{tmp.at("data")};
  SearchCache cache{WatchMode::lookOnly, kSearchKeptFor, indexFolder()};
};

INSTANTIATE_TEST_SUITE_P(TextsKept, ReportSearchTest,
                         ::testing::Values(TextsKept::inFile, TextsKept::inMemory, TextsKept::noFileCanBeMade),
                         keptName);

using Places = std::vector<std::string>;

TEST_P(ReportSearchTest, FindsLinesLatestReportFirst) {
  put("2025/1231-年末.txt", "大掃除\nＡＰＩ設計のレビュー\n");
  put("2026/0105-仕事始め.md", "# 予定\n- api の設計\n- 会議\n- API レビュー\n");
  put("2026/01-月報.txt", "1月: API を整理\n");
  put("2026/0104-休み.txt", "何もしない\n");

  const SearchResult r = search("api");
  // The month's monthly report stands before its days, as in the month list.
  EXPECT_EQ(places(r), (Places{"2026-01:1", "2026-01-05:2", "2026-01-05:4", "2025-12-31:2"}));
  EXPECT_EQ(r.total, 4);
  EXPECT_EQ(r.reports, 3);
  EXPECT_EQ(r.hits[1].text, "- api の設計");
  EXPECT_EQ(r.hits[3].text, "ＡＰＩ設計のレビュー");
  EXPECT_EQ(r.hits[3].matches, (std::vector<std::array<std::int64_t, 2>>{{0, 3}}));
  EXPECT_EQ(r.hits[3].report.title(), "年末");
  EXPECT_EQ(r.hits[3].report.fullPath(), tmp.at("data/2025/1231-年末.txt"));
}

TEST_P(ReportSearchTest, EveryTermMustBeInTheReport) {
  put("2026/0105-a.txt", "設計\nレビュー\n");
  put("2026/0106-b.txt", "設計だけ\n");
  put("2026/0107-c.txt", "設計\u3000レビュー\n");

  const SearchResult r = search("設計\u3000レビュー");
  EXPECT_EQ(places(r), (Places{"2026-01-07:1", "2026-01-05:1", "2026-01-05:2"}));
  EXPECT_EQ(r.reports, 2);
  EXPECT_EQ(r.total, 3);
  // Both terms on one line: one hit with both marked.
  EXPECT_EQ(r.hits[0].matches, (std::vector<std::array<std::int64_t, 2>>{{0, 2}, {3, 7}}));
}

TEST_P(ReportSearchTest, ATermAcrossALineBreakDoesNotMatch) {
  put("2026/0105-a.txt", "会\n議\r\n");
  EXPECT_EQ(search("会議").reports, 0);
  EXPECT_EQ(search("議").hits.at(0).text, "議");  // without the carriage return
}

TEST_P(ReportSearchTest, TitlesAreSearchedToo) {
  put("2026/0105-ＡＷＳ移行.txt", "移行作業\n");
  put("2026/0106-雑務.txt", "aws の請求\n");
  const SearchResult r = search("aws");
  EXPECT_EQ(places(r), (Places{"2026-01-06:1", "2026-01-05:0"}));
  EXPECT_EQ(r.hits[1].text, "ＡＷＳ移行");
  EXPECT_EQ(r.hits[1].matches, (std::vector<std::array<std::int64_t, 2>>{{0, 3}}));
  // A term in the title and one in the text: the report holds both.
  EXPECT_EQ(places(search("aws 作業")), (Places{"2026-01-05:0", "2026-01-05:1"}));
}

TEST_P(ReportSearchTest, LimitCutsHitsButNotCounts) {
  for (int day = 1; day <= 9; ++day) {
    put("2026/010" + std::to_string(day) + "-d.txt", "定例\n定例会\n");
  }
  const SearchResult r = search("定例", 5);
  EXPECT_EQ(r.hits.size(), 5u);
  EXPECT_EQ(r.total, 18);
  EXPECT_EQ(r.reports, 9);
  EXPECT_EQ(places(r).front(), "2026-01-09:1");
  EXPECT_TRUE(search("定例", 0).hits.empty());
}

TEST_P(ReportSearchTest, EmptyAndLongQueries) {
  put("2026/0105-a.txt", "text\n");
  EXPECT_EQ(search(""), SearchResult{});
  EXPECT_EQ(search(" \u3000 "), SearchResult{});
  auto refused = searchReports(cache, store, std::string(300, 'a'), 10);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "検索語が長すぎます（256文字まで、入力は300文字）");
}

TEST_P(ReportSearchTest, UndecodableBytesMatchAsReplacementCharacter) {
  put("2026/0105-a.txt", "ok \xff\xfe bad\n");
  const SearchResult r = search("\uFFFD");
  ASSERT_EQ(r.hits.size(), 1u);
  EXPECT_EQ(r.hits[0].text, "ok \uFFFD\uFFFD bad");
  EXPECT_EQ(r.hits[0].matches, (std::vector<std::array<std::int64_t, 2>>{{3, 4}, {4, 5}}));
}

TEST_P(ReportSearchTest, ShiftJisReportsAreSearchedDecoded) {
  // 「会議の資料」 and 「ＡＢＣ」 in code page 932.
  put("2026/0105-a.txt", "\x89\xef\x8b\x63\x82\xcc\x8e\x91\x97\xbf\r\n\x82\x60\x82\x61\x82\x62\r\n");
  const SearchResult r = search("資料 abc");
  ASSERT_EQ(r.hits.size(), 2u);
  EXPECT_EQ(r.hits[0].text, "会議の資料");
  EXPECT_EQ(r.hits[0].matches, (std::vector<std::array<std::int64_t, 2>>{{3, 5}}));
  EXPECT_EQ(r.hits[1].text, "ＡＢＣ");
}

TEST_P(ReportSearchTest, OnlyTheFileADateOpensIsSearched) {
  put("2026/0105-a.txt", "first\n");
  put("2026/0105-b.txt", "second first\n");
  const SearchResult r = search("first");
  EXPECT_EQ(r.reports, 1);
  EXPECT_EQ(r.hits.at(0).report.fileName(), "0105-a.txt");
}

TEST_P(ReportSearchTest, TheCacheFollowsChangedAddedAndRemovedFiles) {
  put("2026/0105-a.txt", "古い内容\n");
  put("2026/0106-b.txt", "古い内容\n");
  EXPECT_EQ(search("古い").reports, 2);
  const std::size_t cached = cache.index.memoryBytes();
  EXPECT_GT(cached, 0u);

  put("2026/0105-a.txt", "新しい内容です\n");  // another size
  std::filesystem::remove(fsPath(tmp.at("data/2026/0106-b.txt")));
  put("2026/0107-c.txt", "新しい\n");
  EXPECT_EQ(search("古い").reports, 0);
  EXPECT_EQ(places(search("新しい")), (Places{"2026-01-07:1", "2026-01-05:1"}));

  // A rename of the title is a new path: the old entry goes.
  std::filesystem::rename(fsPath(tmp.at("data/2026/0107-c.txt")),
                          fsPath(tmp.at("data/2026/0107-改名.txt")));
  const SearchResult renamed = search("新しい");
  ASSERT_EQ(renamed.hits.size(), 2u);
  EXPECT_EQ(renamed.hits[0].report.title(), "改名");
}

TEST_P(ReportSearchTest, AnUnchangedStampKeepsTheCachedText) {
  const std::filesystem::path file(tmp.at("data/2026/0105-a.txt"));
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  put("2026/0105-a.txt", "古い内容\n");
  std::filesystem::last_write_time(file, anHourAgo);
  EXPECT_EQ(search("古い").reports, 1);

  // Same size, same time, same file: the stamp says unchanged, so the cached text stands.
  put("2026/0105-a.txt", "新規内容\n");
  std::filesystem::last_write_time(file, anHourAgo);
  EXPECT_EQ(search("古い").reports, 1);
  EXPECT_EQ(search("新規").reports, 0);

  // Another time is another version.
  std::filesystem::last_write_time(file, anHourAgo + std::chrono::seconds(1));
  EXPECT_EQ(search("古い").reports, 0);
  EXPECT_EQ(search("新規").reports, 1);
}

TEST_P(ReportSearchTest, AMissingDataFolderFindsNothing) {
  EXPECT_EQ(search("x"), SearchResult{});
}

TEST_P(ReportSearchTest, TheCacheIsLetGoAfterATimeWithoutASearchAndReadAgainWhenNeeded) {
  SearchCache brief{WatchMode::lookOnly, std::chrono::milliseconds(50), indexFolder()};
  put("2026/0105-a.txt", "今日の内容 ＡＢＣ\n");
  const auto first = searchReports(brief, store, "abc", 10);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->reports, 1);
  EXPECT_GT(brief.index.memoryBytes(), 0u);
  bool released = false;
  for (int i = 0; i < 300 && !released; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    released = brief.index.memoryBytes() == 0;
  }
  EXPECT_TRUE(released) << "still held 3 s after the search";

  put("2026/0106-b.txt", "次の日 abc\n");
  const auto again = searchReports(brief, store, "abc", 10);
  ASSERT_TRUE(again);
  EXPECT_EQ(places(*again), (Places{"2026-01-06:1", "2026-01-05:1"}));
  EXPECT_EQ(again->hits.at(1), first->hits.at(0));
}

TEST_P(ReportSearchTest, ManyReportsAreIndexedOnSeveralThreadsAlike) {
  // Enough files for the threaded path; each day names itself.
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 28; ++day) {
      char name[32];
      std::snprintf(name, sizeof name, "2026/%02d%02d-t.txt", month, day);
      put(name, "共通\n日付 " + std::to_string(month * 100 + day) + "\n");
    }
  }
  const SearchResult all = search("共通", 1000);
  EXPECT_EQ(all.reports, 12 * 28);
  EXPECT_EQ(all.hits.front().report.dateKey(), "2026-12-28");
  EXPECT_EQ(all.hits.back().report.dateKey(), "2026-01-01");
  const SearchResult one = search("日付 1215");
  ASSERT_EQ(one.hits.size(), 1u);
  EXPECT_EQ(one.hits[0].report.dateKey(), "2026-12-15");
}

TEST_P(ReportSearchTest, TheTextsLieOutsideMemoryInAFileThatGoesWithTheIndex) {
  const std::string line = "毎日の作業を記録する。\n";
  std::string text;
  while (text.size() < 64 * 1024) text += line;
  put("2026/0105-a.txt", text + "最後の行 ＡＢＣ\n");
  const SearchResult r = search("abc");
  ASSERT_EQ(r.hits.size(), 1u);
  EXPECT_EQ(r.hits[0].text, "最後の行 ＡＢＣ");
  if (GetParam() == TextsKept::inFile) {
    EXPECT_GT(cache.index.fileBytes(), text.size());
    EXPECT_LT(cache.index.memoryBytes(), 4096u);
    const std::filesystem::path folder = fsPath(indexFolder());
#ifndef _WIN32
    // Made for this user alone, and no name in it leads to the texts.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
#endif
    // Let go, the file is gone.
    cache.index.release();
    EXPECT_EQ(cache.index.fileBytes(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  } else {
    EXPECT_EQ(cache.index.fileBytes(), 0u);
    EXPECT_GT(cache.index.memoryBytes(), text.size());
  }
}

TEST_P(ReportSearchTest, LargeAndSmallReportsSideBySideAreReadWhole) {
  // One text larger than a read of many at once, between small ones, each with its match last.
  std::string large;
  while (large.size() < 600 * 1024) large += "ｶﾀｶﾅの行\n";
  put("2026/0104-小.txt", "前の日 一致\n");
  put("2026/0105-大.txt", large + "大きな報告の 一致\n");
  put("2026/0106-小.txt", "次の日\n一致\n");
  const auto lines = std::count(large.begin(), large.end(), '\n');
  const SearchResult r = search("一致");
  EXPECT_EQ(places(r), (Places{"2026-01-06:2", "2026-01-05:" + std::to_string(lines + 1), "2026-01-04:1"}));
  ASSERT_EQ(r.hits.size(), 3u);
  EXPECT_EQ(r.hits[1].text, "大きな報告の 一致");
  EXPECT_EQ(search("カタカナの行").total, lines);
}

TEST_P(ReportSearchTest, AReportChangedAgainAndAgainKeepsTheFileSmall) {
  const std::string line = "書き直される報告の行\n";
  std::string text;
  for (int round = 1; round <= 30; ++round) {
    // Another size each time: the file's stamp changes even within one clock tick.
    text.clear();
    for (int i = 0; i < 3000 + round; ++i) text += line;
    put("2026/0105-a.txt", text + "版 " + std::to_string(round) + "\n");
    put("2026/0106-b.txt", "変わらない報告 版\n");
    const SearchResult r = search("版");
    ASSERT_EQ(r.hits.size(), 2u) << round;
    EXPECT_EQ(r.hits[1].text, "版 " + std::to_string(round));
    EXPECT_EQ(r.hits[0].text, "変わらない報告 版");
  }
  // Thirty versions of about 100 kB each were written; the file is made anew before the
  // unused ones take more than those in use and a megabyte.
  EXPECT_LT(cache.index.fileBytes(), 1536u * 1024u);
}

#ifndef _WIN32
// A file that takes no more (a full disk, here the process's file size limit): the blocks
// written stay in the file, the rest is held in memory, and every search finds the same.
TEST(ReportIndexFileTest, TextsTheFileDoesNotTakeAreHeldInMemory) {
  TempFolder tmp;
  ReportStore store{tmp.at("data")};
  std::string filler;
  while (filler.size() < 1000) filler += "埋め草の行\n";
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 28; ++day) {
      char name[32];
      std::snprintf(name, sizeof name, "data/2026/%02d%02d-t.txt", month, day);
      tmp.put(name, filler + "共通 " + std::to_string(month * 100 + day) + "\n");
    }
  }
  SearchCache cache{WatchMode::lookOnly, kSearchKeptFor, tmp.at("cache")};
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 128 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto all = searchReports(cache, store, "共通", 1000);
  const auto one = searchReports(cache, store, "共通 1215", 10);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);
  ASSERT_TRUE(all && one);
  EXPECT_EQ(all->reports, 12 * 28);
  EXPECT_EQ(all->hits.front().text, "共通 1228");
  EXPECT_EQ(all->hits.back().text, "共通 101");
  ASSERT_EQ(one->hits.size(), 1u);
  EXPECT_EQ(one->hits[0].report.dateKey(), "2026-12-15");
  // Part in the file, the rest in memory.
  EXPECT_GT(cache.index.fileBytes(), 0u);
  EXPECT_GT(cache.index.memoryBytes(), 12u * 28u * filler.size() / 2);
}
#endif

#ifdef __linux__
// The index's file giving back less than was written to it (here cut short behind the
// index's back, as a failing disk would): the search reads the reports again instead of
// leaving out those it cannot read.
TEST(ReportIndexFileTest, AFileThatGivesBackTooLittleIsReadAgainNotLeftOut) {
  TempFolder tmp;
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  ReportStore store{tmp.at("data")};
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 28; ++day) {
      char name[32];
      std::snprintf(name, sizeof name, "data/2026/%02d%02d-t.txt", month, day);
      tmp.put(name, "前の行\n共通 " + std::to_string(month * 100 + day) + "\n");
      // Written long ago, so the index trusts its texts rather than reading the files again.
      std::filesystem::last_write_time(fsPath(tmp.at(name)), anHourAgo);
    }
  }
  const std::string folder = tmp.at("cache/Brivane");
  SearchCache cache{WatchMode::lookOnly, kSearchKeptFor, folder};
  const auto before = searchReports(cache, store, "共通", 1000);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->reports, 12 * 28);
  ASSERT_GT(cache.index.fileBytes(), 0u);

  int cut = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (ec || target.rfind(folder + "/", 0) != 0) continue;
    ASSERT_EQ(::ftruncate(std::stoi(fd.path().filename().string()), 0), 0);
    ++cut;
  }
  ASSERT_GT(cut, 0) << "the index's file was not found among the open files";

  const auto after = searchReports(cache, store, "共通", 1000);
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_EQ(after->reports, 12 * 28);
  EXPECT_EQ(after->total, before->total);
  ASSERT_FALSE(after->hits.empty());
  EXPECT_EQ(after->hits.front().text, "共通 1228");
  EXPECT_EQ(after->hits.back().text, "共通 101");
}
#endif

}  // namespace
}  // namespace tomeliq
