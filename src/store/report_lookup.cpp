// The store's reading side: paths, summaries, the two lookups and the full scan.
#include <cstdio>

#include "store/report_store.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

std::string yearName(std::int64_t year) {
  char name[32];
  std::snprintf(name, sizeof name, "%04lld", static_cast<long long>(year));
  return name;
}

}  // namespace

ReportStore::ReportStore(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::string ReportStore::yearDir(std::int64_t year) const { return joinPath(dataDir_, yearName(year)); }

ReportSummary ReportStore::makeSummary(std::string_view type, std::int64_t year, std::int64_t month,
                                       std::int64_t day, std::string_view title, std::string_view ext,
                                       std::string_view fileName) const {
  const std::string folder = yearName(year);
  ReportSummary s;
  s.type = std::string(type);
  s.year = year;
  s.month = month;
  s.day = day;
  s.dateKey = type == kDailyType ? dailyDateKey(year, month, day) : monthKey(year, month);
  s.title = std::string(title);
  s.ext = std::string(ext);
  s.fileName = std::string(fileName);
  s.relPath.reserve(folder.size() + 1 + fileName.size());
  s.relPath.append(folder).append("/").append(fileName);
  s.fullPath = joinPath(dataDir_, folder, fileName);
  return s;
}

Result<std::optional<ReportSummary>> ReportStore::findDaily(std::int64_t year, std::int64_t month,
                                                            std::int64_t day) const {
  auto listing = listDir(yearDir(year));
  if (!listing) return std::unexpected(listing.error());
  if (!*listing) return std::optional<ReportSummary>{};
  for (const DirEntry& entry : **listing) {
    if (entry.isDir) continue;
    const auto name = matchDailyName(entry.name);
    if (!name || name->month != month || name->day != day) continue;
    return std::optional(makeSummary(kDailyType, year, month, day, name->title, name->ext, entry.name));
  }
  return std::optional<ReportSummary>{};
}

Result<std::optional<ReportSummary>> ReportStore::findMonthly(std::int64_t year, std::int64_t month) const {
  auto listing = listDir(yearDir(year));
  if (!listing) return std::unexpected(listing.error());
  if (!*listing) return std::optional<ReportSummary>{};
  for (const DirEntry& entry : **listing) {
    if (entry.isDir) continue;
    const auto name = matchMonthlyName(entry.name);
    if (!name || name->month != month) continue;
    return std::optional(makeSummary(kMonthlyType, year, month, 0, kMonthlyTitle, name->ext, entry.name));
  }
  return std::optional<ReportSummary>{};
}

Result<ReportStore::Scan> ReportStore::scanAllReports() const {
  Scan scan;
  auto top = listDir(dataDir_);
  if (!top) return std::unexpected(top.error());
  if (!*top) return scan;
  for (const DirEntry& folder : **top) {
    if (!folder.isDir) continue;
    const auto year = matchYearFolder(folder.name);
    if (!year) continue;
    auto listing = listDir(joinPath(dataDir_, folder.name));
    if (!listing || !*listing) continue;  // an unreadable year folder is left out
    for (const DirEntry& entry : **listing) {
      if (entry.isDir) continue;
      if (const auto monthly = matchMonthlyName(entry.name)) {
        if (monthly->month >= 1 && monthly->month <= 12) {
          scan.monthly.push_back(
              makeSummary(kMonthlyType, *year, monthly->month, 0, kMonthlyTitle, monthly->ext, entry.name));
        }
        continue;
      }
      if (const auto daily = matchDailyName(entry.name)) {
        if (isValidDate(*year, daily->month, daily->day)) {
          scan.daily.push_back(
              makeSummary(kDailyType, *year, daily->month, daily->day, daily->title, daily->ext, entry.name));
        }
      }
    }
  }
  return scan;
}

Result<std::optional<ReportSummary>> ReportStore::findLatestDailyBefore(std::int64_t year, std::int64_t month,
                                                                        std::int64_t day) const {
  auto scan = scanAllReports();
  if (!scan) return std::unexpected(scan.error());
  const std::int64_t limit = year * 10000 + month * 100 + day;
  std::optional<std::size_t> best;
  std::int64_t bestNumber = 0;
  for (std::size_t i = 0; i < scan->daily.size(); ++i) {
    const ReportSummary& s = scan->daily[i];
    const std::int64_t number = s.year * 10000 + s.month * 100 + s.day;
    if (number < limit && (!best || number > bestNumber)) {
      best = i;
      bestNumber = number;
    }
  }
  if (!best) return std::optional<ReportSummary>{};
  return std::optional(std::move(scan->daily[*best]));
}

}  // namespace tomeliq
