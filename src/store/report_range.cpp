// Reading the daily reports of a period in one go, for a page that shows a month or a week.
#include <chrono>
#include <cstdio>

#include "store/report_results.h"
#include "store/report_store.h"
#include "store/report_summary.h"
#include "store/store_lock.h"
#include "store/zero_padded.h"
#include "util/file_io.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

std::int64_t dayNumber(const DateParts& d) {
  using namespace std::chrono;
  const year_month_day date{year(static_cast<int>(d.year)), month(static_cast<unsigned>(d.month)),
                            day(static_cast<unsigned>(d.day))};
  return sys_days(date).time_since_epoch().count();
}

std::string keyOf(const DateParts& d) { return dailyDateKey(d.year, d.month, d.day); }

std::unexpected<Error> invalidDate(const DateParts& d) { return fail(ErrorKind::invalidInput, "不正な日付です: " + keyOf(d)); }

}  // namespace

Result<std::vector<ReportDocument>> ReportStore::ReadReportRange(const DateParts& from, const DateParts& to) const {
  if (!isValidDate(from.year, from.month, from.day)) return invalidDate(from);
  if (!isValidDate(to.year, to.month, to.day)) return invalidDate(to);
  const std::int64_t first = dayNumber(from);
  const std::int64_t last = dayNumber(to);
  if (first > last) return fail(ErrorKind::invalidInput, "期間の始まりが終わりより後です: " + keyOf(from) + " 〜 " + keyOf(to));
  if (last - first + 1 > kMaxRangeDays) {
    char message[200];
    std::snprintf(message, sizeof message, "期間は最長 %d 日です: %s 〜 %s は %lld 日", kMaxRangeDays,
                  keyOf(from).c_str(), keyOf(to).c_str(), static_cast<long long>(last - first + 1));
    return fail(ErrorKind::invalidInput, message);
  }

  const auto lock = TRY(lockStore(dataDir_));
  const std::int64_t fromNumber = from.year * 10000 + from.month * 100 + from.day;
  const std::int64_t toNumber = to.year * 10000 + to.month * 100 + to.day;
  std::vector<ReportSummary> found;
  // A period of at most 366 days touches at most two year folders.
  for (std::int64_t year = from.year; year <= to.year; ++year) {
    std::string yearName;
    appendZeroPadded(yearName, year, 4);
    const std::string folder = joinPath(dataDir(), yearName);
    const std::optional<DirNames> listing = TRY(listDirNames(folder));
    if (!listing) continue;
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < listing->size(); ++i) {
      const DirNames::Entry entry = (*listing)[i];
      if (entry.isDir) continue;
      const auto daily = matchDailyName(entry.name);
      if (!daily || !isValidDate(year, daily->month, daily->day)) continue;
      const std::int64_t number = year * 10000 + daily->month * 100 + daily->day;
      // Names ascend, so a date's files stand together and its first one is its report.
      if (number < fromNumber || number > toNumber || number == previous) continue;
      previous = number;
      fillSummary(found.emplace_back(), folder, yearName, kDailyType, year, daily->month, daily->day, daily->title,
                  daily->ext, entry.name);
    }
  }

  std::vector<ReportDocument> reports;
  reports.reserve(found.size());
  for (ReportSummary& summary : found) {
    const std::string path(summary.fullPath());
    auto doc = readDocument(std::move(summary));
    if (doc) {
      reports.push_back(std::move(*doc));
      continue;
    }
    if (!doc.error().is(ErrorKind::notFound)) return std::unexpected(std::move(doc).error());
    // Renamed or removed by another program since the listing: its date's report now, if any.
    if (auto now = TRY(readReportAt(path))) reports.push_back(std::move(*now));
  }
  return reports;
}

}  // namespace tomeliq
