// The listing of every report by month, latest month first.
#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <utility>

#include "store/report_scan.h"
#include "store/report_store.h"
#include "store/store_lock.h"
#include "store/zero_padded.h"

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

}  // namespace

Result<std::vector<MonthGroup>> ReportStore::listMonthsAt(std::int64_t currentYear, std::int64_t currentMonth) const {
  const auto lock = lockStore();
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
  // daily reports land in different fields, each kind in scan order.
  auto scanned = scanReports(
      dataDir_, [](std::size_t) {},
      [&](std::int64_t year, std::int64_t month) -> ReportSummary& {
        MonthGroup& g = groupOf(year, month);
        g.hasMonthly = true;
        return g.monthlyReport.emplace();  // a later file of the same month replaces an earlier one
      },
      [&](std::int64_t year, std::int64_t month, std::int64_t) -> ReportSummary& {
        auto& days = groupOf(year, month).dailyReports;
        if (days.empty()) days.reserve(31);  // a month's reports arrive together: grow once
        return days.emplace_back();
      });
  if (!scanned) return std::unexpected(scanned.error());

  std::vector<MonthGroup> listing;
  listing.reserve(groups.size());
  for (auto& [key, g] : groups) {
    // Names start with MMDD, so scan order is ascending by day: reversing it, then putting
    // each run of one day back in scan order, sorts latest first and keeps the file that the
    // lookups would open first in front. A folder listed in another order gets a full sort.
    auto& days = g.dailyReports;
    auto latestFirst = [](const ReportSummary& a, const ReportSummary& b) { return a.day > b.day; };
    std::reverse(days.begin(), days.end());
    for (auto run = days.begin(); run != days.end();) {
      auto end = std::find_if(run, days.end(), [&](const ReportSummary& s) { return s.day != run->day; });
      std::reverse(run, end);
      run = end;
    }
    if (!std::is_sorted(days.begin(), days.end(), latestFirst)) {
      std::stable_sort(days.begin(), days.end(), latestFirst);
    }
    listing.push_back(std::move(g));
  }
  return listing;
}

Result<std::vector<MonthGroup>> ReportStore::ListMonths(std::chrono::system_clock::time_point now) const {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return listMonthsAt(static_cast<std::int64_t>(local.tm_year) + 1900, static_cast<std::int64_t>(local.tm_mon) + 1);
}

}  // namespace tomeliq
