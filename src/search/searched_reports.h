#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/report_records.h"

namespace tomeliq {

// The reports a search looks through, in their order, kept small while searches come and
// go: each year folder's path once, each report's file name with its date key behind it in
// one string (its title and extension read from the name), and a few numbers for each. A
// record is made again, the same as the one given, when a search shows it.
class SearchedReports {
 public:
  explicit SearchedReports(const std::vector<ReportSummary>& reports);

  [[nodiscard]] std::size_t size() const noexcept { return records_.size(); }

  // The folders the reports lie in, and the one of report `i`.
  [[nodiscard]] std::size_t folderCount() const noexcept { return folders_.size(); }
  [[nodiscard]] std::string_view folder(std::size_t f) const noexcept;
  [[nodiscard]] std::size_t folderOf(std::size_t i) const noexcept { return records_[i].folder; }

  [[nodiscard]] std::string_view fileName(std::size_t i) const noexcept {
    return text(records_[i].at, records_[i].nameSize);
  }
  [[nodiscard]] std::string_view title(std::size_t i) const noexcept { return inRecord(i, records_[i].title); }
  // The full path of report `i` in `out`, which it replaces.
  void fullPath(std::size_t i, std::string& out) const;

  // The record of report `i`, as given but without its version.
  [[nodiscard]] ReportSummary summary(std::size_t i) const;

  // Bytes held.
  [[nodiscard]] std::size_t memoryBytes() const noexcept;

 private:
  // A text at `at` bytes from its record's file name.
  struct Near {
    std::uint16_t at = 0;
    std::uint16_t size = 0;
  };
  struct Record {
    std::uint32_t at = 0;  // the file name, then the texts not found in it
    std::uint16_t nameSize = 0;
    std::uint16_t folder = 0;
    Near title, ext, dateKey, relPath;  // relPath.size 0: "<year folder's name>/<file name>"
    std::int32_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    bool monthly = false;
  };
  struct Folder {
    std::uint32_t at = 0;  // its path, with the separator after it
    std::uint32_t size = 0;
  };

  [[nodiscard]] std::string_view text(std::size_t at, std::size_t size) const noexcept {
    return std::string_view(texts_).substr(at, size);
  }
  [[nodiscard]] std::string_view inRecord(std::size_t i, Near n) const noexcept {
    return text(records_[i].at + n.at, n.size);
  }
  [[nodiscard]] std::string relPath(std::size_t i) const;

  std::string texts_;
  std::vector<Folder> folders_;
  std::vector<Record> records_;
};

}  // namespace tomeliq
