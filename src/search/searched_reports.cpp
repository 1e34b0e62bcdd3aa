/*
 * Packs report records into one string, with small offset records and a table of folders beside
 * it, and builds full records back on demand. The constructor does all the packing and nothing is
 * added afterwards, so the offsets stay good for the object's life. Views handed out point into
 * that string and must not outlive the object.
 */
#include "search/searched_reports.h"

#include <algorithm>
#include <unordered_map>

#include "store/report_records.h"

namespace tomeliq {

namespace {

// The last part of a folder's path.
std::string_view lastPart(std::string_view dir) {
  const std::size_t cut = dir.find_last_of("/\\");
  return cut == std::string_view::npos ? dir : dir.substr(cut + 1);
}

// Whether `rel` is "<the folder's name>/<name>", as a report's relative path is.
bool isYearAndName(std::string_view rel, std::string_view dir, std::string_view name) {
  const std::string_view year = lastPart(dir);
  // The size test comes first: it keeps the index in range and leaves exactly one byte between the
  // two parts. "2024/a.md" passes as 4 + 1 + 4 = 9 bytes.
  return rel.size() == year.size() + 1 + name.size() && rel.starts_with(year) && rel[year.size()] == '/' &&
         rel.ends_with(name);
}

}  // namespace

SearchedReports::SearchedReports(const std::vector<ReportSummary>& reports) {
  records_.reserve(reports.size());
  // The keys look into the given records, not into texts_, whose buffer may move as it grows.
  std::unordered_map<std::string_view, std::uint16_t> folderOf;
  std::string_view lastFolder;
  std::uint16_t last = 0;
  for (const ReportSummary& r : reports) {
    const std::string_view path = r.fullPath();
    const std::string_view name = r.fileName();
    // The folder with the separator after it: a record's full path is it and the name.
    const std::string_view prefix = path.substr(0, path.size() - std::min(path.size(), name.size()));
    // Neighbours in one folder skip the map. The empty check matters for a first report without a
    // folder part: its prefix equals the initial lastFolder, yet it still needs an entry in
    // folders_.
    if (records_.empty() || prefix != lastFolder) {
      auto [it, added] = folderOf.emplace(prefix, static_cast<std::uint16_t>(folders_.size()));
      if (added) {
        folders_.push_back({static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(prefix.size())});
        texts_.append(prefix);
      }
      lastFolder = prefix;
      last = it->second;
    }
    Record rec;
    rec.at = static_cast<std::uint32_t>(texts_.size());
    rec.nameSize = static_cast<std::uint16_t>(name.size());
    rec.folder = last;
    texts_.append(name);
    // A text found in the name is read from there, any other kept after it.
    auto near = [&](std::string_view t) {
      const std::size_t found = name.rfind(t);
      if (found != std::string_view::npos) return Near{static_cast<std::uint16_t>(found), static_cast<std::uint16_t>(t.size())};
      // Offsets count from the start of the name: after an 8-byte name the first text kept gets 8,
      // the next 8 plus that text's size.
      const Near n{static_cast<std::uint16_t>(texts_.size() - rec.at), static_cast<std::uint16_t>(t.size())};
      texts_.append(t);
      return n;
    };
    rec.title = near(r.title());
    rec.ext = near(r.ext());
    rec.dateKey = near(r.dateKey());
    // Left at size 0 when it follows from folder and name, which tells relPath() to put it
    // together again.
    if (!isYearAndName(r.relPath(), folder(last), name)) rec.relPath = near(r.relPath());
    records_.push_back(rec);
    Record& kept = records_.back();
    kept.year = static_cast<std::int32_t>(r.year);
    kept.month = static_cast<std::uint8_t>(r.month);
    kept.day = static_cast<std::uint8_t>(r.day);
    kept.monthly = r.type() == kMonthlyType;
  }
  texts_.shrink_to_fit();
  folders_.shrink_to_fit();
}

std::string_view SearchedReports::folder(std::size_t f) const noexcept {
  // Leaves off the separator stored last, so "D/2024/" gives "D/2024"; the test for 0 keeps the
  // unsigned size from wrapping.
  return text(folders_[f].at, folders_[f].size == 0 ? 0 : folders_[f].size - 1);
}

void SearchedReports::fullPath(std::size_t i, std::string& out) const {
  const Folder& f = folders_[records_[i].folder];
  out.assign(text(f.at, f.size));
  out.append(fileName(i));
}

std::string SearchedReports::relPath(std::size_t i) const {
  const Record& r = records_[i];
  if (r.relPath.size != 0) return std::string(inRecord(i, r.relPath));
  std::string rel(lastPart(folder(r.folder)));
  rel += '/';
  rel.append(fileName(i));
  return rel;
}

ReportSummary SearchedReports::summary(std::size_t i) const {
  const Record& r = records_[i];
  std::string path;
  fullPath(i, path);
  return ReportSummary(r.monthly ? kMonthlyType : kDailyType, r.year, r.month, r.day, inRecord(i, r.dateKey),
                       inRecord(i, r.title), inRecord(i, r.ext), fileName(i), relPath(i), std::move(path));
}

std::size_t SearchedReports::memoryBytes() const noexcept {
  // Counts capacity, not size, so room reserved but unused is included.
  return texts_.capacity() + folders_.capacity() * sizeof(Folder) + records_.capacity() * sizeof(Record);
}

}  // namespace tomeliq
