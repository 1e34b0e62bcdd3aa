// The listing of every report by month, latest month first.
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "store/report_results.h"
#include "store/report_scan.h"
#include "store/report_store.h"
#include "store/store_lock.h"
#include "store/zero_padded.h"
#include "util/file_version.h"
#include "util/local_time.h"

namespace tomeliq {

namespace {

MonthGroup emptyGroup(std::int64_t year, std::int64_t month) {
  MonthGroup g;
  g.year = year;
  g.month = month;
  g.key = monthKey(year, month);
  appendZeroPadded(g.label, year, 4);
  g.label.append("年");
  appendZeroPadded(g.label, month, 2);
  g.label.append("月");
  return g;
}

// Files of one day came in descending name order; they are listed in name order, the file
// that the lookups would open first in front. A folder listed in another order gets a full
// sort.
void orderDays(std::vector<ReportSummary>& days) {
  for (auto run = days.begin(); run != days.end();) {
    auto end = std::find_if(run, days.end(), [&](const ReportSummary& s) { return s.day != run->day; });
    std::reverse(run, end);
    run = end;
  }
  auto latestFirst = [](const ReportSummary& a, const ReportSummary& b) { return a.day > b.day; };
  if (!std::is_sorted(days.begin(), days.end(), latestFirst)) {
    std::stable_sort(days.begin(), days.end(), latestFirst);
  }
}

}  // namespace

Result<std::vector<MonthGroup>> ReportStore::listMonthsAt(std::int64_t currentYear, std::int64_t currentMonth) const {
  const auto lock = TRY(lockStore(dataDir_));
  // Ordered latest first, so walking the map gives the listing's order.
  std::map<std::pair<std::int64_t, std::int64_t>, MonthGroup, std::greater<>> groups;
  MonthGroup* last = nullptr;  // reports come month by month: skip the map for runs
  auto groupOf = [&](std::int64_t year, std::int64_t month) -> MonthGroup& {
    if (last != nullptr && last->year == year && last->month == month) return *last;
    auto [it, inserted] = groups.try_emplace({year, month});
    if (inserted) it->second = emptyGroup(year, month);
    last = &it->second;
    return it->second;
  };
  groupOf(currentYear, currentMonth);
  // Filling the groups during the scan gives the same listing as scanning first: monthly and
  // daily reports land in different fields. Names start with MM or MMDD, so a scan that meets
  // each folder's names latest first hands over a month's days latest first, and the summaries
  // are built where they stay instead of being reordered afterwards.
  TRY(scanReports(
      dataDir_, NameOrder::descending, [](std::size_t, std::size_t) {},
      [&](std::int64_t year, std::int64_t month) -> ReportSummary* {
        MonthGroup& g = groupOf(year, month);
        // The first file met is the last in name order, the one a month lists.
        if (g.hasMonthly) return nullptr;
        g.hasMonthly = true;
        return &g.monthlyReport.emplace();
      },
      [&](std::int64_t year, std::int64_t month, std::int64_t) -> ReportSummary& {
        auto& days = groupOf(year, month).dailyReports;
        if (days.empty()) days.reserve(31);  // a month's reports arrive together: grow once
        return days.emplace_back();
      }));

  std::vector<MonthGroup> listing;
  listing.reserve(groups.size());
  for (auto& [key, g] : groups) {
    orderDays(g.dailyReports);
    listing.push_back(std::move(g));
  }
  return listing;
}

Result<MonthGroup> ReportStore::ListMonth(std::int64_t year, std::int64_t month) const {
  if (year < 0 || year > 9999 || month < 1 || month > 12) {
    return invalidMonthError(year, month);
  }
  const auto lock = TRY(lockStore(dataDir_));
  MonthGroup group = emptyGroup(year, month);
  ReportSummary elsewhere;  // the other months' daily reports are filled here and dropped
  // The same scan as the whole listing, of the month's year folder alone.
  TRY(scanReports(
      dataDir_, NameOrder::descending, [](std::size_t, std::size_t) {},
      [&](std::int64_t, std::int64_t m) -> ReportSummary* {
        if (m != month || group.hasMonthly) return nullptr;
        group.hasMonthly = true;
        return &group.monthlyReport.emplace();
      },
      [&](std::int64_t, std::int64_t m, std::int64_t) -> ReportSummary& {
        return m == month ? group.dailyReports.emplace_back() : elsewhere;
      },
      year));
  orderDays(group.dailyReports);
  // The page writes to these records, so each carries the version of its file; a file gone
  // since the folder was listed leaves the month as the next listing would.
  auto stamp = [](ReportSummary& s) -> Result<bool> {
    s.version = TRY(fileVersionOf(std::string(s.fullPath())));
    return s.version.has_value();
  };
  if (group.monthlyReport && !TRY(stamp(*group.monthlyReport))) {
    group.monthlyReport.reset();
    group.hasMonthly = false;
  }
  std::vector<ReportSummary> days;
  days.reserve(group.dailyReports.size());
  for (ReportSummary& s : group.dailyReports) {
    if (TRY(stamp(s))) days.push_back(std::move(s));
  }
  group.dailyReports = std::move(days);
  return group;
}

Result<std::vector<YearOutline>> ReportStore::outlineAt(std::int64_t currentYear, std::int64_t currentMonth) const {
  const auto lock = TRY(lockStore(dataDir_));
  // The listing's scan and its rules for which months there are, keeping only the days: every
  // name is parsed into one scratch record, so a folder of many years costs no record per file.
  std::map<std::pair<std::int64_t, std::int64_t>, MonthOutline, std::greater<>> months;
  MonthOutline* last = nullptr;
  auto monthOf = [&](std::int64_t year, std::int64_t month) -> MonthOutline& {
    if (last != nullptr && last->year == year && last->month == month) return *last;
    auto [it, inserted] = months.try_emplace({year, month});
    if (inserted) {
      MonthGroup g = emptyGroup(year, month);
      it->second = MonthOutline{year, month, std::move(g.key), std::move(g.label), false, {}};
    }
    last = &it->second;
    return it->second;
  };
  monthOf(currentYear, currentMonth);
  ReportSummary scratch;
  TRY(scanReports(
      dataDir_, NameOrder::descending, [](std::size_t, std::size_t) {},
      [&](std::int64_t year, std::int64_t month) -> ReportSummary* {
        monthOf(year, month).hasMonthly = true;
        return nullptr;
      },
      [&](std::int64_t year, std::int64_t month, std::int64_t day) -> ReportSummary& {
        monthOf(year, month).days.push_back(day);
        return scratch;
      }));

  std::vector<YearOutline> outline;
  for (auto& [key, m] : months) {
    // Latest day first, as orderDays leaves the listing; files of one day are alike here.
    if (!std::is_sorted(m.days.begin(), m.days.end(), std::greater<>())) {
      std::sort(m.days.begin(), m.days.end(), std::greater<>());
    }
    if (outline.empty() || outline.back().year != m.year) outline.push_back({m.year, {}});
    outline.back().months.push_back(std::move(m));
  }
  return outline;
}

Result<std::vector<YearOutline>> ReportStore::ListOutline(std::chrono::system_clock::time_point now) const {
  const std::tm local = localTime(now);
  return outlineAt(static_cast<std::int64_t>(local.tm_year) + 1900, static_cast<std::int64_t>(local.tm_mon) + 1);
}

Result<std::vector<MonthGroup>> ReportStore::ListMonths(std::chrono::system_clock::time_point now) const {
  const std::tm local = localTime(now);
  return listMonthsAt(static_cast<std::int64_t>(local.tm_year) + 1900, static_cast<std::int64_t>(local.tm_mon) + 1);
}

}  // namespace tomeliq
