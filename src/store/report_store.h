#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/report_checked.h"
#include "store/report_dates.h"
#include "store/report_json.h"
#include "store/report_names.h"
#include "store/report_records.h"
#include "store/replace_observer.h"
#include "store/report_write.h"
#include "util/error.h"
#include "util/text_encoding.h"

namespace tomeliq {

// The report store over one data folder. It holds nothing but the folder's path: every
// operation reads the folders afresh. The operations in upper camel case and the listing
// hold one lock of the whole process (shared by every ReportStore) from their lookup to their
// write or move, so a save never interleaves with a rename of the same report. The lower
// camel case lookups only read and take no lock. Safe to use from several threads at once.
// What the store does when the data folder itself is missing as it makes a year folder.
enum class MissingDataDir {
  create,              // makes it with its parents
  createBesideParent,  // makes it only where its parent folder is there; else fails with
                       // "データフォルダが見つかりません: <folder>", so that a folder on an
                       // unplugged drive is not made again on the local disk
};

class ReportStore {
 public:
  // `observer`, when given, is told the previous content before every replace of a report.
  explicit ReportStore(std::string dataDir, std::shared_ptr<ReplaceObserver> observer = nullptr,
                       MissingDataDir missing = MissingDataDir::create);

  [[nodiscard]] const std::string& dataDir() const noexcept { return dataDir_; }

  // The data folder joined with "%04d" of the year.
  [[nodiscard]] std::string yearDir(std::int64_t year) const;

  // The summary of a file, filled from the arguments; touches no file.
  [[nodiscard]] ReportSummary makeSummary(std::string_view type, std::int64_t year, std::int64_t month,
                                          std::int64_t day, std::string_view title, std::string_view ext,
                                          std::string_view fileName) const;

  // The first file in name order for a date or month; nothing when there is none (a
  // missing year or data folder included); an error when the year folder cannot be listed.
  [[nodiscard]] Result<std::optional<ReportSummary>> findDaily(std::int64_t year, std::int64_t month,
                                                               std::int64_t day) const;
  [[nodiscard]] Result<std::optional<ReportSummary>> findMonthly(std::int64_t year, std::int64_t month) const;

  struct Scan {
    std::vector<ReportSummary> daily;    // real dates, year 1900 to 9999, in folder and name order
    std::vector<ReportSummary> monthly;  // months 01 to 12 in any year folder, same order
  };
  // Every report of the data folder. A missing data folder gives two empty lists; a data
  // folder that cannot be listed is an error; a year folder that cannot be listed is skipped.
  [[nodiscard]] Result<Scan> scanAllReports() const;

  // The latest daily report dated strictly before the date (first in scan order on a tie).
  [[nodiscard]] Result<std::optional<ReportSummary>> findLatestDailyBefore(std::int64_t year, std::int64_t month,
                                                                           std::int64_t day) const;

  // The daily reports dated `from` to `to`, both included, oldest first, each with its text
  // (decoded) and version; a date's report is its first file in name order, as in findDaily.
  // Fails, reading nothing, when a date is not valid, `from` is after `to` or the period is
  // longer than kMaxRangeDays. A missing year folder holds none; a year folder that cannot be
  // listed or a file that cannot be read is the error. A file gone since the listing is
  // looked for again under its date (renamed by another program) and left out when none.
  [[nodiscard]] Result<std::vector<ReportDocument>> ReadReportRange(const DateParts& from, const DateParts& to) const;
  static constexpr int kMaxRangeDays = 366;

  // The daily report of the date, or a new one carrying over the text and title of the
  // latest earlier daily report.
  [[nodiscard]] Result<ReportDocument> OpenOrCreateDaily(std::int64_t year, std::int64_t month, std::int64_t day,
                                                         std::string_view defaultTitle,
                                                         std::string_view defaultExt) const;
  // The daily report of the date as OpenOrCreateDaily would give it, without creating it: the
  // report when it has a file, else the record it would be created as (its name, the
  // carried-over text and title) with no version. Touches no file.
  [[nodiscard]] Result<ReportDocument> ReadCarryOver(std::int64_t year, std::int64_t month, std::int64_t day,
                                                     std::string_view defaultTitle,
                                                     std::string_view defaultExt) const;
  // The monthly report of the month, or a new empty one.
  [[nodiscard]] Result<ReportDocument> OpenOrCreateMonthly(std::int64_t year, std::int64_t month,
                                                           std::string_view defaultExt) const;

  // Replaces the report's text (creating the report first when it has no file); the text
  // moves into the record given back.
  [[nodiscard]] Result<ReportDocument> SaveReport(std::string_view reportType, std::int64_t year,
                                                  std::int64_t month, std::int64_t day, std::string content,
                                                  std::string_view defaultTitle, std::string_view defaultExt) const;
  // Gives the daily report a new (sanitised) title, which renames its file.
  [[nodiscard]] Result<ReportDocument> RenameDailyTitle(std::int64_t year, std::int64_t month, std::int64_t day,
                                                        std::string_view title) const;
  // Switches the report between "txt" and "md", which renames its file.
  [[nodiscard]] Result<ReportDocument> ChangeReportExt(std::string_view reportType, std::int64_t year,
                                                       std::int64_t month, std::int64_t day,
                                                       std::string_view ext) const;
  // Appends text to the month's monthly report on a line of its own.
  [[nodiscard]] Result<ReportSummary> AppendToMonthly(std::int64_t year, std::int64_t month, std::string_view text,
                                                      std::string_view defaultExt) const;

  // Removes the report's file once the observer holds its text for good (as the history's
  // deleted reports, to be created again from there); without an observer, or when it cannot
  // keep the text, or the file changes meanwhile, the file stays and the error says why.
  [[nodiscard]] Status DeleteReport(std::string_view fullPath) const;

  // Clears what killed writes left in the year folders (sweepLeftovers), as at start.
  void sweepLeftoverFiles() const;

  // Creates the report at `relPath` ("<year>/<file name>" of a report name) holding
  // `content`, when its date or month has no report file now. Never replaces a file.
  [[nodiscard]] Result<ReportSummary> RecreateReport(std::string_view relPath, std::string_view content) const;

  // "daily:YYYY-MM-DD" or "monthly:YYYY-MM": the report across renames and format changes.
  [[nodiscard]] static std::string reportKeyOf(const ReportSummary& report);
  // The same from what the page names a report by (any type but "monthly" is daily).
  [[nodiscard]] static std::string reportKeyOf(std::string_view reportType, std::int64_t year, std::int64_t month,
                                               std::int64_t day);

  // The listing by month, latest first; always holds the month of `now` in local time.
  [[nodiscard]] Result<std::vector<MonthGroup>> ListMonths(std::chrono::system_clock::time_point now) const;
  // The same for a given current year and month.
  [[nodiscard]] Result<std::vector<MonthGroup>> listMonthsAt(std::int64_t currentYear,
                                                             std::int64_t currentMonth) const;
  // One month of the listing, as the whole listing would give it, each record with the version
  // of its file (which the whole listing leaves out); the month's group, empty when it holds
  // no report. Fails for a year outside 0000 to 9999 or a month outside 1 to 12, or when a
  // listed file cannot be looked at.
  [[nodiscard]] Result<MonthGroup> ListMonth(std::int64_t year, std::int64_t month) const;
  // The listing's months by year, latest first, each with the days of its daily reports and
  // whether it has a monthly report, but no records: what a list shows before it is unfolded.
  [[nodiscard]] Result<std::vector<YearOutline>> ListOutline(std::chrono::system_clock::time_point now) const;
  [[nodiscard]] Result<std::vector<YearOutline>> outlineAt(std::int64_t currentYear,
                                                           std::int64_t currentMonth) const;

  // The checked writes: each names the report by its full path and the version of the file it
  // was based on (nothing: no file was there), and writes only while the file at that path is
  // still that version; otherwise it writes nothing and answers the conflict. A path that is
  // not a report of this data folder is an error, so no other file is ever touched. Each call
  // copies the path first, so it may view a record that the call replaces.

  // Replaces the report's text; with no base version, creates the report at exactly that path
  // (the name the page shows), which conflicts when a file holds the path or another file
  // holds the report of that date.
  // `reason` tells the observer whether the text it replaces must be kept whatever the pace.
  [[nodiscard]] Result<CheckedWrite> SaveReportChecked(std::string_view fullPath,
                                                       const std::optional<FileVersion>& base,
                                                       std::string_view content,
                                                       ReplaceReason reason = ReplaceReason::edit) const;
  [[nodiscard]] Result<CheckedWrite> RenameDailyTitleChecked(std::string_view fullPath,
                                                             const std::optional<FileVersion>& base,
                                                             std::string_view title) const;
  [[nodiscard]] Result<CheckedWrite> ChangeReportExtChecked(std::string_view fullPath,
                                                            const std::optional<FileVersion>& base,
                                                            std::string_view ext) const;
  // Appends to the month's monthly report, based on the version of the one at `fullPath`; the
  // empty path with no version means the month had none, which this creates.
  [[nodiscard]] Result<CheckedWrite> AppendToMonthlyChecked(std::int64_t year, std::int64_t month,
                                                            std::string_view fullPath,
                                                            const std::optional<FileVersion>& base,
                                                            std::string_view text,
                                                            std::string_view defaultExt) const;

  // The report at `fullPath` as it is now, or, when no file holds that path, the report of the
  // same date or month under whatever name it has now (renamed by another program); nothing
  // when the date has none. Creates nothing.
  [[nodiscard]] Result<std::optional<ReportDocument>> readReportAt(std::string_view fullPath) const;

  // Keeps `content` (the side of a conflict that lost) beside the report under its conflict
  // copy name (conflictCopyName, local time of `now`), which keeps the report's extension and
  // matches no report; never replaces a file. Gives the copy's full path.
  [[nodiscard]] Result<std::string> SaveConflictCopy(std::string_view fullPath, std::string_view content,
                                                     std::chrono::system_clock::time_point now) const;

  // The summary of the report file at `fullPath`, when the path is a report of this data
  // folder: a year folder of it, and a name of the reports' grammar. Touches no file.
  [[nodiscard]] std::optional<ReportSummary> summaryOfPath(std::string_view fullPath) const;

 private:
  // Writes `content` over the report's file in the file's encoding (replaceReportText),
  // first telling the observer what it held (`previous` when the caller has just read it,
  // else read here). `encoding`, when the caller knows it, is the file's, looked at no more.
  // Gives the encoding and hash written.
  [[nodiscard]] Result<WrittenText> replaceContent(const ReportSummary& report, const std::string* previous,
                                                   std::string_view content, ReplaceReason reason,
                                                   std::optional<TextEncoding> encoding = std::nullopt) const;
  // Writes `content` over the report's file in `encoding`, the encoding of the bytes whose hash
  // is `hash`, and lets it take the file's place only when the file still holds those bytes:
  // they are read while the new ones go to the disk (replaceReportTextIf), and told to the
  // observer. Nothing when the file holds other bytes, which it then keeps.
  [[nodiscard]] Result<std::optional<WrittenText>> replaceIfStill(const ReportSummary& report, std::uint64_t hash,
                                                                  TextEncoding encoding, std::string_view content,
                                                                  ReplaceReason reason) const;
  struct CarryOver {
    std::string title;
    std::string content;
    std::string copiedFrom;  // YYYY-MM-DD, or empty when no text came over
  };
  // What a new daily report of the date starts from: the latest earlier one's text and title.
  [[nodiscard]] Result<CarryOver> carryOverTo(std::int64_t year, std::int64_t month, std::int64_t day,
                                              std::string_view defaultTitle) const;
  // Hands the observer a text of the report that no file will hold.
  void keepLosingText(const ReportSummary& report, std::string_view text) const;
  // Makes the year folder, and the data folder above it only as `missing_` allows.
  [[nodiscard]] Status makeYearDir(std::int64_t year) const;

  std::string dataDir_;
  std::shared_ptr<ReplaceObserver> observer_;
  MissingDataDir missing_ = MissingDataDir::create;
};

}  // namespace tomeliq
