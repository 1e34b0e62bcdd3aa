/*
 * Scans a folder of seven reports, builds a SearchedReports from the summaries found and reads
 * each one back by its index. The index is the only link between the two lists, so the order must
 * carry over.
 */
#include "search/searched_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/report_search.h"
#include "store/report_store.h"
#include "temp_folder.h"

namespace tomeliq {
namespace {

// Every record comes back exactly as the scan made it, whatever its names hold.
TEST(SearchedReportsTest, EachRecordIsMadeAgainAsTheScanMadeIt) {
  testing::TempFolder tmp;
  for (const char* name : {"2026/0105-定例.txt", "2026/0106.md", "2026/01-月報.md", "2026/0107-2026.txt",
                           "2025/1231-年末 の まとめ.txt", "2025/12-月報.txt", "2024/0229-txt.md"}) {
    tmp.put(std::string("data/") + name, "text\n");
  }
  ReportStore store(tmp.at("data"));
  auto scan = store.scanAllReports();
  ASSERT_TRUE(scan);
  std::vector<ReportSummary> reports = searchedReports(std::move(*scan));
  ASSERT_EQ(reports.size(), 7u);
  const SearchedReports kept(reports);
  ASSERT_EQ(kept.size(), reports.size());
  // One string serves every round, so fullPath has to replace what the last round left in it, not
  // add to it.
  std::string path;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    ReportSummary want = reports[i];
    // The summary made again carries no version, so the scanned one is cleared before the two are
    // compared.
    want.version.reset();
    EXPECT_EQ(kept.summary(i), want) << want.fullPath();
    kept.fullPath(i, path);
    EXPECT_EQ(path, want.fullPath());
    EXPECT_EQ(kept.fileName(i), want.fileName());
    EXPECT_EQ(kept.title(i), want.title());
    EXPECT_EQ(kept.folder(kept.folderOf(i)), tmp.at("data/" + std::to_string(want.year)));
  }
  // Seven reports lie in the years 2024, 2025 and 2026: a folder is kept once, however many
  // reports share it.
  EXPECT_EQ(kept.folderCount(), 3u);
  EXPECT_GT(kept.memoryBytes(), 0u);
}

}  // namespace
}  // namespace tomeliq
