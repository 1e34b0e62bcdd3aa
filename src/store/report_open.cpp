// Opening a report, and creating it (with carry-over for a daily report) when it has no file.
#include <cstdio>

#include "store/report_results.h"
#include "store/report_store.h"
#include "store/report_write.h"
#include "store/store_lock.h"
#include "util/bytes_hash.h"
#include "util/file_io.h"
#include "util/text_encoding.h"

namespace tomeliq {

namespace {

Result<ReportDocument> openExisting(ReportSummary summary) { return readDocument(std::move(summary)); }

}  // namespace

namespace {

// The buffer has room for extreme values: 23 bytes of text, three numbers of at most 20 characters
// and two hyphens make 88 at most with the final zero.
std::unexpected<Error> invalidDateError(std::int64_t year, std::int64_t month, std::int64_t day) {
  char message[160];
  std::snprintf(message, sizeof message, "不正な日付です: %04lld-%02lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return fail(ErrorKind::invalidInput, message);
}

}  // namespace

// Picks the title and starting text of a new daily report from the latest earlier one, falling
// back to the sanitised default title and no text. It takes no lock and writes nothing, so both
// the preview and the creating call can use it.
Result<ReportStore::CarryOver> ReportStore::carryOverTo(std::int64_t year, std::int64_t month, std::int64_t day,
                                                        std::string_view defaultTitle) const {
  CarryOver out;
  out.title = sanitizeTitle(defaultTitle);
  if (const auto source = TRY(findLatestDailyBefore(year, month, day))) {
    // An unreadable source still lends its title; the new report then starts empty. The copy
    // is UTF-8 whatever the source's encoding; a source of unknown encoding lends no text,
    // which could only come over garbled.
    if (auto bytes = readFile(std::string(source->fullPath()))) {
      DecodedText text = decodeFileText(std::move(*bytes));
      if (text.encoding != TextEncoding::unknown) {
        out.content = std::move(text.text);
        // Set only together with the text, so an empty copiedFrom tells that no text was taken
        // over, even when the title was.
        out.copiedFrom = source->dateKey();
      }
    }
    // An untitled source, such as 0104.txt, leaves the default title in place. The source's
    // extension is not carried over; callers use their default one.
    if (!source->title().empty()) out.title = source->title();
  }
  return out;
}

// Gives the document that OpenOrCreateDaily would open or start with, but creates neither folder
// nor file and takes no store lock. The path of a new record may therefore name a file that does
// not exist.
Result<ReportDocument> ReportStore::ReadCarryOver(std::int64_t year, std::int64_t month, std::int64_t day,
                                                  std::string_view defaultTitle, std::string_view defaultExt) const {
  if (!isValidDate(year, month, day)) return invalidDateError(year, month, day);
  if (auto found = TRY(findDaily(year, month, day))) return openExisting(std::move(*found));
  CarryOver carried = TRY(carryOverTo(year, month, day, defaultTitle));
  const std::string ext = normalizeExt(defaultExt);
  const std::string fileName = buildDailyFileName(month, day, carried.title, ext);
  ReportSummary summary = makeSummary(kDailyType, year, month, day, carried.title, ext, fileName);
  // No file: the record has no version, which is how a checked save knows to create it.
  ReportDocument doc;
  // Assigns only the base part of the document; its content and copiedFrom are filled separately
  // below.
  static_cast<ReportSummary&>(doc) = std::move(summary);
  doc.content = std::move(carried.content);
  doc.copiedFrom = std::move(carried.copiedFrom);
  return doc;
}

Result<ReportDocument> ReportStore::OpenOrCreateDaily(std::int64_t year, std::int64_t month, std::int64_t day,
                                                      std::string_view defaultTitle,
                                                      std::string_view defaultExt) const {
  if (!isValidDate(year, month, day)) return invalidDateError(year, month, day);
  // Held until return, so the lookup, the carry-over and the creation run as one step towards
  // other holders of the lock. Taken after the date check, which needs no files.
  const auto lock = TRY(lockStore(dataDir_));
  if (auto found = TRY(findDaily(year, month, day))) return openExisting(std::move(*found));

  CarryOver carried = TRY(carryOverTo(year, month, day, defaultTitle));
  std::string& title = carried.title;
  std::string& content = carried.content;
  const std::string ext = normalizeExt(defaultExt);
  const std::string fileName = buildDailyFileName(month, day, title, ext);
  // Comes after the lookup and carry-over, so an error in those leaves no new folder behind, and
  // before the file that needs the folder.
  TRY(makeYearDir(year));
  ReportSummary summary = makeSummary(kDailyType, year, month, day, title, ext, fileName);

  if (TRY(createReportFile(std::string(summary.fullPath()), content)) == Placement::nameTaken) {
    // Someone else's file holds the name: open it if it is this date's report, never replace it.
    if (auto again = TRY(findDaily(year, month, day))) return openExisting(std::move(*again));
    // Reached when the name is taken by something findDaily does not count as a report, such as a
    // folder.
    return nameTakenError(fileName);
  }
  // Must run before content is moved into the document, as the version's hash is taken from the
  // bytes just written.
  stampWrittenVersion(summary, hashBytes(content));
  return documentOf(std::move(summary), std::move(content), true, std::move(carried.copiedFrom));
}

// Follows the same steps as the daily call but starts empty, with no carry-over. The default
// extension matters only for a new file: an existing 01-月報.txt is opened even when "md" is asked
// for.
Result<ReportDocument> ReportStore::OpenOrCreateMonthly(std::int64_t year, std::int64_t month,
                                                        std::string_view defaultExt) const {
  // The upper bound keeps the year at four digits, the only folder names matchYearFolder
  // recognises.
  if (year < 1900 || year > 9999 || month < 1 || month > 12) return invalidMonthError(year, month);
  const auto lock = TRY(lockStore(dataDir_));
  if (auto found = TRY(findMonthly(year, month))) return openExisting(std::move(*found));

  const std::string ext = normalizeExt(defaultExt);
  const std::string fileName = buildMonthlyFileName(month, ext);
  TRY(makeYearDir(year));
  ReportSummary summary = makeSummary(kMonthlyType, year, month, 0, kMonthlyTitle, ext, fileName);

  if (TRY(createReportFile(std::string(summary.fullPath()), {})) == Placement::nameTaken) {
    // The name was taken after the first lookup, so a second one decides between opening that
    // month's report and reporting the clash.
    if (auto again = TRY(findMonthly(year, month))) return openExisting(std::move(*again));
    return nameTakenError(fileName);
  }
  // The file was created with no bytes, so the hash is that of empty content.
  stampWrittenVersion(summary, hashBytes({}));
  return documentOf(std::move(summary), {}, true, {});
}

}  // namespace tomeliq
