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
  // An unchanged path skips the move, so a rename to the same title or a switch to the same format
  // ends as a plain read and does not collide with the report's own file.
  if (moved.fullPath() != found.fullPath() &&
      TRY(moveReportFile(std::string(found.fullPath()), std::string(moved.fullPath()))) == Placement::nameTaken) {
    return nameTakenError(moved.fileName());
  }
  return readDocument(std::move(moved));
}

}  // namespace

// A type other than kMonthlyType is handled as a daily report. A monthly save opens or creates the
// month's file and leaves day and defaultTitle unused; a daily save looks the date up and
// overwrites what it finds, creating a file only when there is none.
Result<ReportDocument> ReportStore::SaveReport(std::string_view reportType, std::int64_t year, std::int64_t month,
                                               std::int64_t day, std::string content,
                                               std::string_view defaultTitle, std::string_view defaultExt) const {
  const auto lock = TRY(lockStore(dataDir_));
  if (reportType == kMonthlyType) {
    ReportDocument doc = TRY(OpenOrCreateMonthly(year, month, defaultExt));
    const HeldText previous(doc.content);
    const WrittenText written = TRY(replaceContent(doc, &previous, content, ReplaceReason::edit));
    // Moved only now, because replaceContent above still needed the text.
    doc.content = std::move(content);
    doc.encoding = encodingName(written.encoding);
    stampWrittenVersion(doc, written.hash);
    // OpenOrCreateMonthly may have just made the file, but the save answers as for an existing
    // report. The last daily path below leaves the flag as OpenOrCreateDaily set it.
    doc.isCreated = false;
    return doc;
  }

  if (auto found = TRY(findDaily(year, month, day))) {
    // findDaily gives a summary without the text, so there is no previous content at hand to pass.
    const WrittenText written = TRY(replaceContent(*found, nullptr, content, ReplaceReason::edit));
    stampWrittenVersion(*found, written.hash);
    // The record and the text are both moved away here, so the write and the stamp have to come
    // first.
    ReportDocument saved = documentOf(std::move(*found), std::move(content), false, {});
    saved.encoding = encodingName(written.encoding);
    return saved;
  }
  // The file went away while the report was open: create it again, then save over it.
  ReportDocument doc = TRY(OpenOrCreateDaily(year, month, day, defaultTitle, defaultExt));
  // The carried-over text is another day's, kept in that day's history.
  const HeldText nothingEarlier{std::string_view()};
  const WrittenText written = TRY(replaceContent(doc, &nothingEarlier, content, ReplaceReason::edit));
  doc.content = std::move(content);
  doc.encoding = encodingName(written.encoding);
  stampWrittenVersion(doc, written.hash);
  return doc;
}

Result<ReportDocument> ReportStore::RenameDailyTitle(std::int64_t year, std::int64_t month, std::int64_t day,
                                                     std::string_view title) const {
  const auto lock = TRY(lockStore(dataDir_));
  const auto found = TRY(findDaily(year, month, day));
  if (!found) return fail(ErrorKind::notFound, "対象の日報ファイルが見つかりません");
  const ReportSummary& old = *found;
  const std::string newTitle = sanitizeTitle(title);
  // The date and the extension are carried over, so only the title part of the name changes.
  const std::string fileName = buildDailyFileName(month, day, newTitle, old.ext());
  return moveAndRead(old, makeSummary(kDailyType, year, month, day, newTitle, old.ext(), fileName));
}

Result<ReportDocument> ReportStore::ChangeReportExt(std::string_view reportType, std::int64_t year,
                                                    std::int64_t month, std::int64_t day,
                                                    std::string_view ext) const {
  const std::string newExt = normalizeExt(ext);
  const bool monthly = reportType == kMonthlyType;
  const auto lock = TRY(lockStore(dataDir_));
  const auto found = TRY(monthly ? findMonthly(year, month) : findDaily(year, month, day));
  if (!found) return fail(ErrorKind::notFound, "対象のファイルが見つかりません");
  const ReportSummary& old = *found;
  // A monthly name is built without a title; only a daily one carries the old title over.
  const std::string fileName =
      monthly ? buildMonthlyFileName(month, newExt) : buildDailyFileName(month, day, old.title(), newExt);
  return moveAndRead(old, makeSummary(reportType, year, month, day, old.title(), newExt, fileName));
}

Result<ReportSummary> ReportStore::AppendToMonthly(std::int64_t year, std::int64_t month, std::string_view text,
                                                   std::string_view defaultExt) const {
  // Checked ahead of the open below, so that a blank selection cannot bring a monthly report into
  // being.
  if (trimSpace(text).empty()) return fail(ErrorKind::invalidInput, "コピーするテキストが選択されていません");
  // AppendToMonthlyChecked calls this while it holds the lock itself, so lockStore has to allow
  // nested use.
  const auto lock = TRY(lockStore(dataDir_));
  const ReportDocument doc = TRY(OpenOrCreateMonthly(year, month, defaultExt));
  // A copy, so that doc.content still has the text from before the append for `previous`.
  std::string content = doc.content;
  appendOnItsOwnLine(content, text);
  const HeldText previous(doc.content);
  const WrittenText written = TRY(replaceContent(doc, &previous, content, ReplaceReason::edit));
  // Slices the text off: the caller gets the summary alone, stamped with the new version.
  ReportSummary appended = static_cast<ReportSummary>(doc);
  stampWrittenVersion(appended, written.hash);
  return appended;
}

}  // namespace tomeliq
