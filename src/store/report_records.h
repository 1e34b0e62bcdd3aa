#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/file_version.h"

namespace tomeliq {

// One report file. Fields in the order of their JSON keys.
struct ReportSummary {
  std::string type;       // "daily" or "monthly"
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;   // 0 for a monthly report
  std::string dateKey;    // YYYY-MM-DD for "daily", YYYY-MM otherwise
  std::string title;      // "月報" for a monthly report
  std::string ext;        // "txt" or "md"
  std::string fileName;   // as listed on disk, or as built for a new name
  std::string relPath;    // "<year>/<fileName>" with a forward slash on every platform
  std::string fullPath;   // data folder, year folder and file name, platform separators
  // The file as this record saw it; nothing for a name built for a file not yet made, and in
  // a record from a lookup, which reads names only.
  std::optional<FileVersion> version;

  friend bool operator==(const ReportSummary&, const ReportSummary&) = default;
};

// A report file with its text. In JSON the summary's keys come first, at the same level.
struct ReportDocument : ReportSummary {
  std::string content;     // the file's text as UTF-8 (decoded when the file is in code page 932)
  bool isCreated = false;  // this call created the file
  std::string copiedFrom;  // YYYY-MM-DD of the carried-over daily report, or empty
  std::string encoding = "utf-8";  // the file's: "utf-8", "cp932" or "unknown" (encodingName)
  bool readOnly = false;           // the encoding is unknown: the text is shown, never written

  friend bool operator==(const ReportDocument&, const ReportDocument&) = default;
};

// One month of the listing.
struct MonthGroup {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::string key;    // YYYY-MM
  std::string label;  // YYYY年MM月
  bool hasMonthly = false;
  std::optional<ReportSummary> monthlyReport;
  std::vector<ReportSummary> dailyReports;  // latest day first

  friend bool operator==(const MonthGroup&, const MonthGroup&) = default;
};

// One month of the outline: what its header shows and the calendar marks, without the files.
struct MonthOutline {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::string key;    // YYYY-MM
  std::string label;  // YYYY年MM月
  bool hasMonthly = false;
  std::vector<std::int64_t> days;  // the day of each daily report, in the listing's order

  friend bool operator==(const MonthOutline&, const MonthOutline&) = default;
};

// The months of one year in the outline, latest first.
struct YearOutline {
  std::int64_t year = 0;
  std::vector<MonthOutline> months;

  friend bool operator==(const YearOutline&, const YearOutline&) = default;
};

inline constexpr const char* kDailyType = "daily";
inline constexpr const char* kMonthlyType = "monthly";
inline constexpr const char* kMonthlyTitle = "月報";

}  // namespace tomeliq
