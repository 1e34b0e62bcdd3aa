// The store's reading side: paths, summaries, the two lookups and the full scan.
#include "store/report_store.h"
#include "store/report_scan.h"
#include "store/report_summary.h"
#include "store/zero_padded.h"
#include "util/file_io.h"
#include "util/file_version.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

// Year folders carry four digits, so year 987 gives "0987"; matchYearFolder rejects a shorter
// name.
std::string yearName(std::int64_t year) {
  std::string name;
  appendZeroPadded(name, year, 4);
  return name;
}

}  // namespace

// Fills the date and texts of a record and leaves its version alone. The texts end up in the
// record itself or in the block, so title, ext and fileName may be views of a listing that is gone
// soon after. With no block, the record owns its path string.
void fillSummary(ReportSummary& s, const std::string& yearPath, std::string_view yearName, std::string_view type,
                 std::int64_t year, std::int64_t month, std::int64_t day, std::string_view title, std::string_view ext,
                 std::string_view fileName, const PathBlock* block) {
  s.year = year;
  s.month = month;
  s.day = day;
  // The key may be a view of buffer or spill, so both must live until setTextsInFolder has copied
  // it. Ten characters hold a key such as "2026-01-05".
  char buffer[10];
  std::string spill;
  const std::string_view dateKey = reportDateKey(type == kDailyType, year, month, day, buffer, spill);
  s.setTextsInFolder(type, dateKey, title, ext, yearPath, yearName, fileName, block);
}

ReportStore::ReportStore(std::string dataDir, std::shared_ptr<ReplaceObserver> observer, MissingDataDir missing)
    : dataDir_(std::move(dataDir)), observer_(std::move(observer)), missing_(missing) {}

// Creates the year folder ahead of a new report. In createBesideParent mode a data folder that is
// not there is accepted only if its parent exists; with neither present the call fails before
// makeDirs can create anything.
Status ReportStore::makeYearDir(std::int64_t year) const {
  if (missing_ == MissingDataDir::createBesideParent && !TRY(fileVersionOf(dataDir_)) &&
      !TRY(fileVersionOf(parentDir(cleanPath(dataDir_))))) {
    return fail(ErrorKind::notFound, "データフォルダが見つかりません: " + dataDir_);
  }
  return makeDirs(yearDir(year));
}

std::string ReportStore::yearDir(std::int64_t year) const { return joinPath(dataDir_, yearName(year)); }

// Works from the given values alone and looks at no file, so it can describe a report that is yet
// to be created. The record has no version until a caller stamps one.
ReportSummary ReportStore::makeSummary(std::string_view type, std::int64_t year, std::int64_t month,
                                       std::int64_t day, std::string_view title, std::string_view ext,
                                       std::string_view fileName) const {
  const std::string folder = yearName(year);
  ReportSummary s;
  fillSummary(s, joinPath(dataDir_, folder), folder, type, year, month, day, title, ext, fileName);
  return s;
}

// Matches by month and day, whatever the title or extension, and returns the first such file in
// listing order. The date is not validated here. A year folder without a listing means no report,
// while a listing error goes to the caller.
Result<std::optional<ReportSummary>> ReportStore::findDaily(std::int64_t year, std::int64_t month,
                                                            std::int64_t day) const {
  const std::string folder = yearName(year);
  const std::string path = joinPath(dataDir_, folder);
  const auto listing = TRY(listDir(path));
  if (!listing) return std::optional<ReportSummary>{};
  for (const DirEntry& entry : *listing) {
    if (entry.isDir) continue;
    const auto name = matchDailyName(entry.name);
    if (!name || name->month != month || name->day != day) continue;
    std::optional<ReportSummary> found(std::in_place);
    // The title and ext come from the parsed name, and the title still points into entry.name; the
    // record takes its own copy before the listing goes away.
    fillSummary(*found, path, folder, kDailyType, year, month, day, name->title, name->ext, entry.name);
    return found;
  }
  return std::optional<ReportSummary>{};
}

Result<std::optional<ReportSummary>> ReportStore::findMonthly(std::int64_t year, std::int64_t month) const {
  const std::string folder = yearName(year);
  const std::string path = joinPath(dataDir_, folder);
  const auto listing = TRY(listDir(path));
  if (!listing) return std::optional<ReportSummary>{};
  for (const DirEntry& entry : *listing) {
    if (entry.isDir) continue;
    const auto name = matchMonthlyName(entry.name);
    if (!name || name->month != month) continue;
    std::optional<ReportSummary> found(std::in_place);
    // A monthly record has day 0 and the fixed title, since its file name holds only a month and
    // an extension.
    fillSummary(*found, path, folder, kMonthlyType, year, month, 0, kMonthlyTitle, name->ext, entry.name);
    return found;
  }
  return std::optional<ReportSummary>{};
}

Result<ReportStore::Scan> ReportStore::scanAllReports() const {
  Scan scan;
  TRY(scanReports(
      dataDir_, NameOrder::ascending, 
      [&](std::size_t entries, std::size_t folders) {
        scan.daily.reserve(entries);
        // One report a month: three year folders reserve 36 places. This only spares reallocations
        // and is no limit on the count.
        scan.monthly.reserve(12 * folders);
      },
      [&](std::int64_t, std::int64_t) -> ReportSummary* { return &scan.monthly.emplace_back(); },
      [&](std::int64_t, std::int64_t, std::int64_t) -> ReportSummary& { return scan.daily.emplace_back(); }));
  return scan;
}

// The same answer as walking the full scan for the greatest date below the limit, first in
// scan order on a tie, without building every summary: a year folder holds only its own
// year's dates, so the year folders are tried latest first and the first with an earlier
// daily report decides. Within it, names ascend, so the first file of the best date wins.
Result<std::optional<ReportSummary>> ReportStore::findLatestDailyBefore(std::int64_t year, std::int64_t month,
                                                                        std::int64_t day) const {
  // Dates compare as plain numbers because month and day take two decimal places each: 2026-01-05
  // is 20260105, above 20251231 for the last day of 2025.
  const std::int64_t limit = year * 10000 + month * 100 + day;
  // An error on the data folder ends the search, whereas one on a year folder below only skips
  // that folder.
  const auto top = TRY(listDir(dataDir_));
  if (!top) return std::optional<ReportSummary>{};
  for (auto folder = top->rbegin(); folder != top->rend(); ++folder) {
    if (!folder->isDir) continue;
    const auto folderYear = matchYearFolder(folder->name);
    // The requested year itself stays in, as it may hold earlier days; only later years are passed
    // over.
    if (!folderYear || *folderYear > year) continue;
    const std::string path = joinPath(dataDir_, folder->name);
    auto listing = listDir(path);
    if (!listing || !*listing) continue;  // left out of the search, as in the scan
    // Points into this folder's listing, as does bestName.title, so the summary has to be filled
    // before the loop moves on to another folder.
    DirEntry* best = nullptr;
    DailyName bestName;
    std::int64_t bestNumber = 0;
    for (DirEntry& entry : **listing) {
      if (entry.isDir || matchMonthlyName(entry.name)) continue;
      const auto daily = matchDailyName(entry.name);
      // matchDailyName checks only for digits, so a name such as 0231-x.txt gets this far and is
      // dropped here.
      if (!daily || !isValidDate(*folderYear, daily->month, daily->day)) continue;
      const std::int64_t number = *folderYear * 10000 + daily->month * 100 + daily->day;
      // The strict limit leaves out the requested day itself. The strict comparison with
      // bestNumber keeps the earlier name on a tie: of 0104-a.txt and 0104-b.txt, the first stays.
      if (number < limit && (best == nullptr || number > bestNumber)) {
        best = &entry;
        bestName = *daily;
        bestNumber = number;
      }
    }
    // Nothing earlier in this year, so an older folder decides: for 2026-01-01 the 2026 folder
    // cannot qualify, and 2025 is tried next.
    if (best == nullptr) continue;
    std::optional<ReportSummary> found(std::in_place);
    fillSummary(*found, path, folder->name, kDailyType, *folderYear, bestName.month, bestName.day, bestName.title,
                bestName.ext, best->name);
    return found;
  }
  return std::optional<ReportSummary>{};
}

}  // namespace tomeliq
