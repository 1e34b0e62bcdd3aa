#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/report_dates.h"
#include "store/report_names.h"
#include "store/report_summary.h"
#include "util/error.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace tomeliq {

// The order of the names within one year folder as the scan meets them.
enum class NameOrder { ascending, descending };

// The full scan, handing each accepted report to the caller: `monthlySlot(year, month)`
// returns the ReportSummary to fill, or nullptr to leave the file out; `dailySlot(year,
// month, day)` returns the ReportSummary to fill. Both are called in scan order: year folders
// ascending, names in `order` within each. A missing data folder gives nothing; a data folder
// that cannot be listed is the error; a year folder that cannot be listed is skipped.
// `reserve(entries, folders)` is told, before the first slot, how many entries the year
// folders hold and how many year folders there are, so a caller can make room at once. With `onlyYear`, the other year folders are not read.
template <class Reserve, class MonthlySlot, class DailySlot>
Status scanReports(const std::string& dataDir, NameOrder order, Reserve&& reserve, MonthlySlot&& monthlySlot,
                   DailySlot&& dailySlot, std::optional<std::int64_t> onlyYear = std::nullopt) {
  const auto top = TRY(listDirNames(dataDir));
  if (!top) return {};

  struct YearFolder {
    std::int64_t year;
    std::string path;
    DirNames entries;
    std::string_view name;
  };
  std::vector<YearFolder> years;
  std::size_t total = 0;
  for (std::size_t i = 0; i < top->size(); ++i) {
    const DirNames::Entry folder = (*top)[i];
    if (!folder.isDir) continue;
    const auto year = matchYearFolder(folder.name);
    if (!year || (onlyYear && *year != *onlyYear)) continue;
    std::string path = joinPath(dataDir, folder.name);
    auto listing = listDirNames(path);
    if (!listing || !*listing) continue;  // an unreadable year folder is left out
    total += (*listing)->size();
    years.push_back({*year, std::move(path), std::move(**listing), folder.name});
  }
  reserve(total, years.size());

  for (const YearFolder& folder : years) {
    const std::int64_t year = folder.year;
    const std::size_t count = folder.entries.size();
    // Room for every name's path at once, so that the block is allocated once.
    const PathBlock paths = std::make_shared<std::string>();
    paths->reserve(count * (folder.path.size() + 1) + folder.entries.nameBytes());
    for (std::size_t k = 0; k < count; ++k) {
      const DirNames::Entry entry = folder.entries[order == NameOrder::ascending ? k : count - 1 - k];
      if (entry.isDir) continue;
      // Daily names, most of a folder, are tried first: no name is both (MMDD against MM-).
      if (const auto daily = matchDailyName(entry.name)) {
        if (isValidDate(year, daily->month, daily->day)) {
          fillSummary(dailySlot(year, daily->month, daily->day), folder.path, folder.name, kDailyType, year,
                      daily->month, daily->day, daily->title, daily->ext, entry.name, &paths);
        }
        continue;
      }
      if (const auto monthly = matchMonthlyName(entry.name)) {
        if (monthly->month < 1 || monthly->month > 12) continue;
        if (ReportSummary* slot = monthlySlot(year, monthly->month)) {
          fillSummary(*slot, folder.path, folder.name, kMonthlyType, year, monthly->month, 0, kMonthlyTitle,
                      monthly->ext, entry.name, &paths);
        }
      }
    }
  }
  return {};
}

}  // namespace tomeliq
