#include "search/searched_reports.h"

#include "store/report_records.h"

namespace tomeliq {

SearchedReports::SearchedReports(const std::vector<ReportSummary>& reports) {
  std::size_t bytes = 0;
  for (const ReportSummary& r : reports) bytes += r.fullPath().size() + r.dateKey().size();
  texts_.reserve(bytes);
  records_.reserve(reports.size());
  for (const ReportSummary& r : reports) {
    Record rec;
    rec.fullPath = {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(r.fullPath().size())};
    texts_.append(r.fullPath());
    // A text that lies in the file name is read from there, any other kept after the path.
    const std::string_view name = r.fileName();
    std::size_t nameAt = rec.fullPath.at + rec.fullPath.size - name.size();
    if (!r.fullPath().ends_with(name)) {
      nameAt = texts_.size();
      texts_.append(name);
    }
    auto place = [&](std::string_view text) {
      const std::size_t found = name.rfind(text);
      if (found != std::string_view::npos) {
        return Piece{static_cast<std::uint32_t>(nameAt + found), static_cast<std::uint32_t>(text.size())};
      }
      const Piece p{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
      texts_.append(text);
      return p;
    };
    rec.fileName = {static_cast<std::uint32_t>(nameAt), static_cast<std::uint32_t>(name.size())};
    // The relative path ends the full path where both use one separator.
    rec.relPath = r.fullPath().ends_with(r.relPath())
                      ? Piece{static_cast<std::uint32_t>(rec.fullPath.at + rec.fullPath.size - r.relPath().size()),
                              static_cast<std::uint32_t>(r.relPath().size())}
                      : place(r.relPath());
    rec.title = place(r.title());
    rec.ext = place(r.ext());
    rec.dateKey = place(r.dateKey());
    rec.year = static_cast<std::int32_t>(r.year);
    rec.month = static_cast<std::uint8_t>(r.month);
    rec.day = static_cast<std::uint8_t>(r.day);
    rec.monthly = r.type() == kMonthlyType;
    records_.push_back(rec);
  }
  texts_.shrink_to_fit();
}

ReportSummary SearchedReports::summary(std::size_t i) const {
  const Record& r = records_[i];
  return ReportSummary(r.monthly ? kMonthlyType : kDailyType, r.year, r.month, r.day, view(r.dateKey), view(r.title),
                       view(r.ext), view(r.fileName), view(r.relPath), std::string(view(r.fullPath)));
}

std::size_t SearchedReports::memoryBytes() const noexcept {
  return texts_.capacity() + records_.capacity() * sizeof(Record);
}

}  // namespace tomeliq
