#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/report_records.h"

namespace tomeliq {

// The reports a search looks through, in their order, kept small while searches come and
// go: every text of their records back to back in one string (a record's file name, title
// and relative path read from its full path where they lie in it) and a few numbers for
// each. A record is made again, the same as the one given, when a search shows it.
class SearchedReports {
 public:
  explicit SearchedReports(const std::vector<ReportSummary>& reports);

  [[nodiscard]] std::size_t size() const noexcept { return records_.size(); }
  [[nodiscard]] std::string_view fullPath(std::size_t i) const noexcept { return view(records_[i].fullPath); }
  [[nodiscard]] std::string_view fileName(std::size_t i) const noexcept { return view(records_[i].fileName); }
  [[nodiscard]] std::string_view title(std::size_t i) const noexcept { return view(records_[i].title); }

  // The record of report `i`, as given but without its version.
  [[nodiscard]] ReportSummary summary(std::size_t i) const;

  // Bytes held.
  [[nodiscard]] std::size_t memoryBytes() const noexcept;

 private:
  struct Piece {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  struct Record {
    Piece fullPath, dateKey, title, ext, fileName, relPath;
    std::int32_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    bool monthly = false;
  };

  [[nodiscard]] std::string_view view(Piece p) const noexcept { return std::string_view(texts_).substr(p.at, p.size); }

  std::string texts_;
  std::vector<Record> records_;
};

}  // namespace tomeliq
