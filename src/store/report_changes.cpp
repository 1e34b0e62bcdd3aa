// Saving a report, renaming a daily report's title, switching the format, appending to a
// monthly report. Each holds the store lock from its lookup to its write or move.
#include <cstdio>

#include "store/report_results.h"
#include "store/monthly_append.h"
#include "store/report_store.h"
#include "store/report_write.h"
#include "store/store_lock.h"
#include "util/file_io.h"
#include "util/unicode_space.h"

namespace tomeliq {

namespace {

// Moves the report to its new summary's path unless it is there already, then reads it back.
Result<ReportDocument> moveAndRead(const ReportSummary& found, ReportSummary moved) {
  if (moved.fullPath() != found.fullPath()) {
    auto placed = moveReportFile(std::string(found.fullPath()), std::string(moved.fullPath()));
    if (!placed) return std::unexpected(placed.error());
    if (*placed == Placement::nameTaken) return nameTakenError(moved.fileName());
  }
  return readDocument(std::move(moved));
}

}  // namespace

Result<ReportDocument> ReportStore::SaveReport(std::string_view reportType, std::int64_t year, std::int64_t month,
                                               std::int64_t day, std::string_view content,
                                               std::string_view defaultTitle, std::string_view defaultExt) const {
  const auto lock = lockStore();
  if (reportType == kMonthlyType) {
    auto doc = OpenOrCreateMonthly(year, month, defaultExt);
    if (!doc) return doc;
    auto written = replaceContent(*doc, &doc->content, content, ReplaceReason::edit);
    if (!written) return std::unexpected(written.error());
    doc->content = std::string(content);
    doc->encoding = encodingName(*written);
    doc->version.reset();
    stampVersion(*doc);
    doc->isCreated = false;
    return doc;
  }

  auto found = findDaily(year, month, day);
  if (!found) return std::unexpected(found.error());
  if (*found) {
    auto written = replaceContent(**found, nullptr, content, ReplaceReason::edit);
    if (!written) return std::unexpected(written.error());
    ReportDocument saved = documentOf(std::move(**found), std::string(content), false, {});
    saved.encoding = encodingName(*written);
    return saved;
  }
  // The file went away while the report was open: create it again, then save over it.
  auto doc = OpenOrCreateDaily(year, month, day, defaultTitle, defaultExt);
  if (!doc) return doc;
  // The carried-over text is another day's, kept in that day's history.
  const std::string nothingEarlier;
  auto written = replaceContent(*doc, &nothingEarlier, content, ReplaceReason::edit);
  if (!written) return std::unexpected(written.error());
  doc->content = std::string(content);
  doc->encoding = encodingName(*written);
  doc->version.reset();
  stampVersion(*doc);
  return doc;
}

Result<ReportDocument> ReportStore::RenameDailyTitle(std::int64_t year, std::int64_t month, std::int64_t day,
                                                     std::string_view title) const {
  const auto lock = lockStore();
  auto found = findDaily(year, month, day);
  if (!found) return std::unexpected(found.error());
  if (!*found) return fail("対象の日報ファイルが見つかりません");
  const ReportSummary& old = **found;
  const std::string newTitle = sanitizeTitle(title);
  const std::string fileName = buildDailyFileName(month, day, newTitle, old.ext());
  return moveAndRead(old, makeSummary(kDailyType, year, month, day, newTitle, old.ext(), fileName));
}

Result<ReportDocument> ReportStore::ChangeReportExt(std::string_view reportType, std::int64_t year,
                                                    std::int64_t month, std::int64_t day,
                                                    std::string_view ext) const {
  const std::string newExt = normalizeExt(ext);
  const bool monthly = reportType == kMonthlyType;
  const auto lock = lockStore();
  auto found = monthly ? findMonthly(year, month) : findDaily(year, month, day);
  if (!found) return std::unexpected(found.error());
  if (!*found) return fail("対象のファイルが見つかりません");
  const ReportSummary& old = **found;
  const std::string fileName =
      monthly ? buildMonthlyFileName(month, newExt) : buildDailyFileName(month, day, old.title(), newExt);
  return moveAndRead(old, makeSummary(reportType, year, month, day, old.title(), newExt, fileName));
}

Result<ReportSummary> ReportStore::AppendToMonthly(std::int64_t year, std::int64_t month, std::string_view text,
                                                   std::string_view defaultExt) const {
  if (trimSpace(text).empty()) return fail("コピーするテキストが選択されていません");
  const auto lock = lockStore();
  auto doc = OpenOrCreateMonthly(year, month, defaultExt);
  if (!doc) return std::unexpected(doc.error());
  std::string content = doc->content;
  appendOnItsOwnLine(content, text);
  if (auto written = replaceContent(*doc, &doc->content, content, ReplaceReason::edit); !written) {
    return std::unexpected(written.error());
  }
  ReportSummary appended = static_cast<ReportSummary>(*doc);
  appended.version.reset();
  stampVersion(appended);
  return appended;
}

}  // namespace tomeliq
