// Replacing a report's text with the observer told first, and putting back a report that was
// deleted from one of its earlier texts.
#include <cstdio>
#include <optional>

#include "store/report_results.h"
#include "store/report_store.h"
#include "store/report_write.h"
#include "store/store_lock.h"
#include "util/file_io.h"
#include "util/text_encoding.h"

namespace tomeliq {

std::string ReportStore::reportKeyOf(const ReportSummary& report) {
  std::string key;
  key.reserve(report.type().size() + 1 + report.dateKey().size());
  key.append(report.type()).append(":").append(report.dateKey());
  return key;
}

std::string ReportStore::reportKeyOf(std::string_view reportType, std::int64_t year, std::int64_t month,
                                     std::int64_t day) {
  char key[96];
  if (reportType == kMonthlyType) {
    std::snprintf(key, sizeof key, "monthly:%04lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month));
  } else {
    std::snprintf(key, sizeof key, "daily:%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
  }
  return key;
}

Result<WrittenText> ReportStore::replaceContent(const ReportSummary& report, const PreviousText* previous,
                                                std::string_view content, ReplaceReason reason,
                                                std::optional<TextEncoding> encoding) const {
  const std::string path(report.fullPath());
  // The text goes back in the file's own encoding.
  if (!observer_) return encoding ? replaceReportTextAs(path, content, *encoding) : replaceReportText(path, content);
  const HeldText nothing{std::string_view()};
  std::optional<FileTextBefore> read;
  if (previous == nullptr) {
    // One look in pieces tells a UTF-8 file, whose text is kept only as the observer asks;
    // another is read and decoded (as the page shows it: a Shift_JIS file's decoded), which
    // gives the encoding to write in. A file that cannot be read now has nothing to keep; the
    // write then checks it again and reports its own failure.
    std::uint64_t size = 0;
    Utf8Checker utf8;
    const Status looked = readFileInPieces(path, [&](std::string_view piece) {
      size += piece.size();
      return utf8.feed(piece);
    });
    if (looked) {
      read.emplace(path, size, utf8.valid() ? std::optional(TextEncoding::utf8) : std::nullopt);
      encoding = read->encoding();
    }
    previous = read ? static_cast<const PreviousText*>(&*read) : &nothing;
  }
  const std::string key = reportKeyOf(report);
  observer_->beforeReplace(ReplacedReport{dataDir_, key, report.relPath()}, *previous, content, reason);
  return encoding ? replaceReportTextAs(path, content, *encoding) : replaceReportText(path, content);
}

void ReportStore::keepLosingText(const ReportSummary& report, std::string_view text) const {
  if (!observer_) return;
  const std::string key = reportKeyOf(report);
  observer_->keepText(ReplacedReport{dataDir_, key, report.relPath()}, text);
}

Result<ReportSummary> ReportStore::RecreateReport(std::string_view relPath, std::string_view content) const {
  const std::size_t slash = relPath.find('/');
  const auto year = slash == std::string_view::npos ? std::nullopt : matchYearFolder(relPath.substr(0, slash));
  const std::string_view name = slash == std::string_view::npos ? std::string_view() : relPath.substr(slash + 1);
  const auto daily = matchDailyName(name);
  const auto monthly = daily ? std::nullopt : matchMonthlyName(name);
  if (!year || (!daily && !monthly) || (daily && !isValidDate(*year, daily->month, daily->day))) {
    return fail(ErrorKind::invalidInput, "レポートの名前ではありません: " + std::string(relPath));
  }
  const auto lock = TRY(lockStore(dataDir_));
  if (const auto found = TRY(daily ? findDaily(*year, daily->month, daily->day) : findMonthly(*year, monthly->month))) {
    return nameTakenError(found->fileName());
  }
  ReportSummary summary;
  if (daily) {
    summary = makeSummary(kDailyType, *year, daily->month, daily->day, daily->title, daily->ext, std::string(name));
  } else {
    const MonthlyName m = monthly.value_or(MonthlyName{});  // set: the name was checked above
    summary = makeSummary(kMonthlyType, *year, m.month, 0, kMonthlyTitle, m.ext, std::string(name));
  }
  TRY(makeYearDir(*year));
  if (TRY(createReportFile(std::string(summary.fullPath()), content)) == Placement::nameTaken) {
    return nameTakenError(summary.fileName());
  }
  return summary;
}

}  // namespace tomeliq
