// The listing of every report by month, latest month first.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <utility>

#include "store/report_store.h"
#include "store/store_lock.h"

namespace tomeliq {

namespace {

MonthGroup emptyGroup(std::int64_t year, std::int64_t month) {
  MonthGroup g;
  g.year = year;
  g.month = month;
  g.key = monthKey(year, month);
  char label[96];
  std::snprintf(label, sizeof label, "%04lld年%02lld月", static_cast<long long>(year), static_cast<long long>(month));
  g.label = label;
  return g;
}

}  // namespace

Result<std::vector<MonthGroup>> ReportStore::listMonthsAt(std::int64_t currentYear, std::int64_t currentMonth) const {
  const auto lock = lockStore();
  auto scan = scanAllReports();
  if (!scan) return std::unexpected(scan.error());

  // Ordered latest first, so walking the map gives the listing's order.
  std::map<std::pair<std::int64_t, std::int64_t>, MonthGroup, std::greater<>> groups;
  auto groupOf = [&groups](std::int64_t year, std::int64_t month) -> MonthGroup& {
    auto [it, inserted] = groups.try_emplace({year, month});
    if (inserted) it->second = emptyGroup(year, month);
    return it->second;
  };
  groupOf(currentYear, currentMonth);
  for (ReportSummary& s : scan->monthly) {
    MonthGroup& g = groupOf(s.year, s.month);
    g.hasMonthly = true;
    g.monthlyReport = std::move(s);  // a later file of the same month replaces an earlier one
  }
  for (ReportSummary& s : scan->daily) groupOf(s.year, s.month).dailyReports.push_back(std::move(s));

  std::vector<MonthGroup> listing;
  listing.reserve(groups.size());
  for (auto& [key, g] : groups) {
    std::stable_sort(g.dailyReports.begin(), g.dailyReports.end(),
                     [](const ReportSummary& a, const ReportSummary& b) { return a.day > b.day; });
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
