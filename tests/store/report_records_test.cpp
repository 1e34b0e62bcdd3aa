#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/report_records.h"
#include "store/report_store.h"
#include "store_fixture.h"
#include "util/paths.h"

namespace tomeliq {
namespace {

using testing::StoreTest;

// The texts a record gives, in the order of its JSON keys.
std::vector<std::string> textsOf(const ReportSummary& s) {
  return {std::string(s.type()),     std::string(s.dateKey()), std::string(s.title()),   std::string(s.ext()),
          std::string(s.fileName()), std::string(s.relPath()), std::string(s.fullPath())};
}

std::string inYear(const ReportStore& store, std::string_view name) {
  return store.yearDir(2026) + pathSeparator() + std::string(name);
}

// A record shares its full path with the texts that occur in it and keeps the others aside:
// whichever way, each text reads back as given, also after a copy or a move of the record
// (a path short enough to live inside the string itself moves with it).
TEST(ReportRecord, GivesBackEveryTextHoweverItIsKept) {
  const ReportStore store("/d");
  const ReportStore here(".");
  struct Row {
    const char* what;
    ReportSummary record;
    std::vector<std::string> want;
  };
  // A scan's way: the path written into a block that other paths share.
  const PathBlock block = std::make_shared<std::string>("/d/2026/1219-前の日.md");
  ReportSummary inBlock;
  inBlock.year = 2026;
  inBlock.month = 12;
  inBlock.day = 20;
  inBlock.setTextsInFolder("daily", "2026-12-20", "定例", "md", store.yearDir(2026), "2026", "1220-定例.md", &block);
  const std::vector<Row> rows = {
      {"daily name in its folder", store.makeSummary("daily", 2026, 12, 20, "定例", "md", "1220-定例.md"),
       {"daily", "2026-12-20", "定例", "md", "1220-定例.md", "2026/1220-定例.md", inYear(store, "1220-定例.md")}},
      {"daily name, its path in a block",
       inBlock,
       {"daily", "2026-12-20", "定例", "md", "1220-定例.md", "2026/1220-定例.md", inYear(store, "1220-定例.md")}},
      {"monthly title from the name",
       store.makeSummary("monthly", 2026, 3, 0, "月報", "txt", "03-月報.txt"),
       {"monthly", "2026-03", "月報", "txt", "03-月報.txt", "2026/03-月報.txt", inYear(store, "03-月報.txt")}},
      {"relative folder: the relative path is the whole path",
       here.makeSummary("daily", 2026, 1, 2, "", "md", "0102.md"),
       {"daily", "2026-01-02", "", "md", "0102.md", "2026/0102.md", joinPath("2026", "0102.md")}},
      {"a title the name does not show", store.makeSummary("daily", 2026, 12, 20, "別件", "txt", "1220-定例.txt"),
       {"daily", "2026-12-20", "別件", "txt", "1220-定例.txt", "2026/1220-定例.txt", inYear(store, "1220-定例.txt")}},
      {"a name the join folds away", store.makeSummary("daily", 2026, 12, 20, "", "txt", "."),
       {"daily", "2026-12-20", "", "txt", ".", "2026/.", store.yearDir(2026)}},
      {"other type, extension and date key",
       ReportSummary("Weekly", 10000, 1, 2, "10000-01-02x", "t", "TXT", "n", "r/n", "/p"),
       {"Weekly", "10000-01-02x", "t", "TXT", "n", "r/n", "/p"}},
      {"nothing in the path", ReportSummary("daily", 2026, 1, 2, "2026-01-02", "abc", "md", "x.md", "y/x.md", "zz"),
       {"daily", "2026-01-02", "abc", "md", "x.md", "y/x.md", "zz"}},
      {"empty", ReportSummary{}, {"", "", "", "", "", "", ""}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(textsOf(row.record), row.want) << row.what;
    ReportSummary copy = row.record;
    EXPECT_EQ(textsOf(copy), row.want) << row.what << ": copy";
    EXPECT_EQ(copy, row.record) << row.what;
    const ReportSummary moved = std::move(copy);
    EXPECT_EQ(textsOf(moved), row.want) << row.what << ": move";
    std::vector<ReportSummary> grown(1, row.record);
    for (int i = 0; i < 40; ++i) grown.push_back(row.record);  // reallocations move the records
    EXPECT_EQ(textsOf(grown.front()), row.want) << row.what << ": moved by a vector";
  }
}

// Setting the texts from the record's own views must not read what it is overwriting.
TEST(ReportRecord, SetTextsTakesViewsOfItself) {
  ReportSummary s("daily", 2026, 12, 20, "2026-12-20", "定例", "txt", "1220-定例.txt", "2026/1220-定例.txt",
                  "/d/2026/1220-定例.txt");
  s.setTexts(s.type(), s.dateKey(), s.fileName(), s.ext(), s.title(), s.fullPath(), std::string(s.relPath()));
  EXPECT_EQ(textsOf(s), (std::vector<std::string>{"daily", "2026-12-20", "1220-定例.txt", "txt", "定例",
                                                  "/d/2026/1220-定例.txt", "2026/1220-定例.txt"}));
}

TEST(ReportRecord, EqualityComparesEveryField) {
  const ReportSummary base("daily", 2026, 12, 20, "2026-12-20", "定例", "txt", "1220-定例.txt", "2026/1220-定例.txt",
                           "/d/2026/1220-定例.txt");
  EXPECT_EQ(base, ReportSummary("daily", 2026, 12, 20, "2026-12-20", "定例", "txt", "1220-定例.txt",
                                "2026/1220-定例.txt", "/d/2026/1220-定例.txt"));
  ReportSummary other = base;
  other.day = 21;
  EXPECT_NE(other, base);
  other = base;
  other.version = FileVersion{1, 2, 3, std::nullopt};
  EXPECT_NE(other, base);
  EXPECT_NE(ReportSummary("daily", 2026, 12, 20, "2026-12-20", "定例X", "txt", "1220-定例.txt", "2026/1220-定例.txt",
                          "/d/2026/1220-定例.txt"),
            base);
  EXPECT_NE(ReportSummary("daily", 2026, 12, 20, "2026-12-20", "定例", "txt", "1220-定例.txt", "2026/1220-定例.txt",
                          "/e/2026/1220-定例.txt"),
            base);
}

// A scan's records share their folder's paths: one kept after the scan is gone still reads
// whole, and one given new texts keeps them as its own.
TEST_F(StoreTest, ScannedRecordsOutliveTheirScanAndTakeNewTextsAsTheirOwn) {
  put("2026/1220-定例.md", "");
  put("2026/1221-設計.txt", "");
  std::vector<ReportSummary> kept;
  {
    auto scan = store.scanAllReports();
    ASSERT_TRUE(scan) << scan.error().message;
    ASSERT_EQ(scan->daily.size(), 2u);
    kept.push_back(scan->daily[1]);
    kept.push_back(std::move(scan->daily[0]));
  }
  EXPECT_EQ(textsOf(kept[0]), (std::vector<std::string>{"daily", "2026-12-21", "設計", "txt", "1221-設計.txt",
                                                        "2026/1221-設計.txt", full("2026/1221-設計.txt")}));
  EXPECT_EQ(textsOf(kept[1]), (std::vector<std::string>{"daily", "2026-12-20", "定例", "md", "1220-定例.md",
                                                        "2026/1220-定例.md", full("2026/1220-定例.md")}));
  EXPECT_EQ(kept[1], store.makeSummary("daily", 2026, 12, 20, "定例", "md", "1220-定例.md"));
  // New texts read from the record's own shared path.
  ReportSummary& s = kept[0];
  s.setTexts(s.type(), s.dateKey(), s.fileName(), s.ext(), s.title(), s.fullPath(), std::string(s.relPath()));
  kept.erase(kept.begin() + 1);
  EXPECT_EQ(textsOf(kept[0]), (std::vector<std::string>{"daily", "2026-12-21", "1221-設計.txt", "txt", "設計",
                                                        full("2026/1221-設計.txt"), "2026/1221-設計.txt"}));
}

// Every record of the scan reads as the one built from its own name.
TEST_F(StoreTest, ScannedRecordsMatchTheRecordsBuiltFromTheirNames) {
  for (const char* rel : {"2026/1220-定例.md", "2026/1220.txt", "2026/0229-x.txt", "2024/0229-うるう.txt",
                          "2024/02-月報.md", "2024/02-月報.txt", "1999/1231-とても長い題名の報告書です.txt"}) {
    put(rel, "");
  }
  auto scan = store.scanAllReports();
  ASSERT_TRUE(scan) << scan.error().message;
  ASSERT_EQ(scan->daily.size(), 4u);
  ASSERT_EQ(scan->monthly.size(), 2u);
  for (const auto* list : {&scan->daily, &scan->monthly}) {
    for (const ReportSummary& s : *list) {
      EXPECT_EQ(s, store.makeSummary(s.type(), s.year, s.month, s.day, s.title(), s.ext(), s.fileName()))
          << s.relPath();
      EXPECT_EQ(s.fullPath(), full(std::string(s.relPath())));
    }
  }
  EXPECT_EQ(scan->daily[2].title(), "定例");
  EXPECT_EQ(scan->daily[3].title(), "");
  EXPECT_EQ(scan->daily.front().title(), "とても長い題名の報告書です");
  EXPECT_EQ(scan->monthly.front().ext(), "md");
}

}  // namespace
}  // namespace tomeliq
