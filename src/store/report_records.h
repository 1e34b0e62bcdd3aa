#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/file_version.h"

namespace tomeliq {

// The full paths of one scanned folder's records, back to back. A scan makes thousands of
// records; with their paths here it allocates once per folder instead of once per file, and
// the records share the block.
using PathBlock = std::shared_ptr<std::string>;

// One report file, its texts in the order of their JSON keys. The full path is the record's
// one text of any length, in a string of its own or in a scan's PathBlock: the file name, the
// relative path and the title are read from it where they occur in it, the type and the
// extension are constants, the date key is kept inline, and only a text found nowhere of these
// is kept in a second string (the relative path on Windows, a title unlike the name).
class ReportSummary {
 public:
  ReportSummary() = default;
  ReportSummary(std::string_view type, std::int64_t year, std::int64_t month, std::int64_t day,
                std::string_view dateKey, std::string_view title, std::string_view ext, std::string_view fileName,
                std::string_view relPath, std::string fullPath, std::optional<FileVersion> version = std::nullopt);

  [[nodiscard]] std::string_view type() const noexcept { return view(type_); }  // "daily" or "monthly"
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;  // 0 for a monthly report
  // YYYY-MM-DD for "daily", YYYY-MM otherwise.
  [[nodiscard]] std::string_view dateKey() const noexcept { return view(dateKey_); }
  [[nodiscard]] std::string_view title() const noexcept { return view(title_); }  // "月報" for a monthly report
  [[nodiscard]] std::string_view ext() const noexcept { return view(ext_); }      // "txt" or "md"
  // As listed on disk, or as built for a new name.
  [[nodiscard]] std::string_view fileName() const noexcept { return view(fileName_); }
  // "<year>/<fileName>" with a forward slash on every platform.
  [[nodiscard]] std::string_view relPath() const noexcept { return view(relPath_); }
  // Data folder, year folder and file name, platform separators.
  [[nodiscard]] std::string_view fullPath() const noexcept {
    return block_ ? std::string_view(block_->data() + pathAt_, pathSize_) : std::string_view(fullPath_);
  }
  // The file as this record saw it; nothing for a name built for a file not yet made, and in
  // a record from a lookup, which reads names only.
  std::optional<FileVersion> version;

  // Sets every text (the texts may view this record's own).
  void setTexts(std::string_view type, std::string_view dateKey, std::string_view title, std::string_view ext,
                std::string_view fileName, std::string_view relPath, std::string fullPath);
  // The same for `fileName` in the year folder `yearPath` (a cleaned path that ends in
  // `yearName`), the relative path following from them. The texts must not view this record.
  // With `block`, the full path is added to it and viewed there.
  void setTextsInFolder(std::string_view type, std::string_view dateKey, std::string_view title,
                        std::string_view ext, std::string_view yearPath, std::string_view yearName,
                        std::string_view fileName, const PathBlock* block = nullptr);

  // The bytes the record's texts take, for a cache that counts what it keeps: its own
  // strings' reserve, and its path's share of a block.
  [[nodiscard]] std::size_t textCapacity() const noexcept {
    return fullPath_.capacity() + spare_.capacity() + (block_ ? pathSize_ : 0);
  }

  friend bool operator==(const ReportSummary& a, const ReportSummary& b) noexcept;

 private:
  enum class Where : std::uint8_t { path, spare, constant, inlineKey };
  // Eight bytes: a record holds six. No text of a record comes near a gigabyte.
  struct Piece {
    constexpr Piece() noexcept : size(0), place(0) {}
    constexpr Piece(std::size_t at, std::size_t size, Where where) noexcept
        : at(static_cast<std::uint32_t>(at)),
          size(static_cast<std::uint32_t>(size)),
          place(static_cast<std::uint32_t>(where)) {}
    [[nodiscard]] constexpr Where where() const noexcept { return static_cast<Where>(place); }
    std::uint32_t at = 0;
    std::uint32_t size : 30;
    std::uint32_t place : 2;
  };
  class Builder;

  [[nodiscard]] std::string_view view(Piece p) const noexcept;

  std::string fullPath_;  // the full path, unless it lies in block_
  PathBlock block_;
  std::uint32_t pathAt_ = 0;
  std::uint32_t pathSize_ = 0;
  std::string spare_;
  Piece type_;
  Piece dateKey_;
  Piece title_;
  Piece ext_;
  Piece fileName_;
  Piece relPath_;
  char key_[10] = {};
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
