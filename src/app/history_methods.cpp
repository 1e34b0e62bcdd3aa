// The bound methods over the reports' history.
#include <algorithm>
#include <cstdio>
#include <set>

#include "app/app.h"
#include "history/line_changes.h"
#include "util/conflict_copy.h"
#include "store/report_names.h"
#include "util/file_io.h"
#include "util/file_version.h"
#include "util/paths.h"
#include "util/text_encoding.h"

namespace tomeliq {

namespace {

// Returned by the methods here that cannot work while history_ is null; the status and notice
// getters answer an empty string in that case instead.
constexpr const char* kNoHistory = "履歴を利用できません";

// One answer for an id that is gone, an id that belongs to another data folder and, when restoring
// over a file, an id of another report, so callers cannot tell these apart.
std::unexpected<Error> noSuchVersion() { return fail(ErrorKind::notFound, "この版は見つかりません"); }

// The report's text now; empty when it has no file.
Result<std::string> currentText(const ReportStore& store, const std::string& type, std::int64_t year,
                                std::int64_t month, std::int64_t day) {
  // A failed lookup is returned as an error, while a lookup that finds no report becomes empty
  // text, which lets the snapshots of a deleted report still be listed.
  const auto found = TRY(type == kMonthlyType ? store.findMonthly(year, month) : store.findDaily(year, month, day));
  if (!found) return std::string();
  return readFile(std::string(found->fullPath()));
}

std::string keyOf(const std::string& type, std::int64_t year, std::int64_t month, std::int64_t day) {
  return ReportStore::reportKeyOf(type, year, month, day);
}

// What the names of a report's conflict copies begin with.
std::string conflictPrefix(const std::string& type, std::int64_t month, std::int64_t day) {
  // Month and day are zero-padded to two digits: 3 July gives "0703" for a daily report and "07"
  // for a monthly one.
  char digits[24];
  if (type == kMonthlyType) {
    std::snprintf(digits, sizeof digits, "%02lld", static_cast<long long>(month));
  } else {
    std::snprintf(digits, sizeof digits, "%02lld%02lld", static_cast<long long>(month), static_cast<long long>(day));
  }
  return conflictCopyPrefix(digits);
}

}  // namespace

Result<std::vector<ConflictCopy>> App::ListConflictCopies(const std::string& type, std::int64_t year,
                                                          std::int64_t month, std::int64_t day) const {
  const Current now = current();
  const std::string folder = now.store->yearDir(year);
  const auto entries = TRY(listDir(folder));
  if (!entries) return std::vector<ConflictCopy>{};
  const std::string prefix = conflictPrefix(type, month, day);
  // Latest first: by the stamp in the name, then by the file's time (copies of one second).
  std::vector<std::pair<std::int64_t, ConflictCopy>> found;
  for (const DirEntry& e : *entries) {
    if (e.isDir || !e.name.starts_with(prefix)) continue;
    std::string path = joinPath(folder, e.name);
    const auto version = fileVersionOf(path);
    // A failed version lookup is skipped just like a vanished file, so one such copy does not fail
    // the whole list.
    if (!version || !*version) continue;  // gone meanwhile
    const FileVersion& v = **version;
    // The full nanosecond time is kept beside the copy for sorting, because the copy itself
    // carries only milliseconds: 1234567890 ns becomes 1234.
    found.emplace_back(v.mtimeNs, ConflictCopy{e.name, std::move(path), static_cast<std::int64_t>(v.size),
                                               v.mtimeNs / 1000000});
  }
  // The stamp is the 15 characters after the prefix, compared as text. Every entry passed the
  // starts_with test, so substr cannot start beyond the end of the name; a shorter name just gives
  // a shorter stamp.
  const auto stamp = [&](const ConflictCopy& c) { return std::string_view(c.fileName).substr(prefix.size(), 15); };
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    if (stamp(a.second) != stamp(b.second)) return stamp(a.second) > stamp(b.second);
    return a.first > b.first;
  });
  std::vector<ConflictCopy> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

Result<std::string> App::ReadConflictCopy(const std::string& fullPath) const {
  const std::string path = cleanPath(fullPath);
  const std::string folder = parentDir(path);
  // The path must have the shape data folder, year folder, file: the grandparent has to equal the
  // current data folder and the parent's name has to match a year folder. Both sides go through
  // cleanPath so that they are compared in the same form.
  const bool inYearFolder = cleanPath(parentDir(folder)) == cleanPath(current().store->dataDir()) &&
                            matchYearFolder(baseName(folder)).has_value();
  if (!inYearFolder || !isReportConflictCopyName(baseName(path))) {
    return fail(ErrorKind::invalidInput, "競合コピーではありません: " + fullPath);
  }
  return decodeFileText(TRY(readFile(path))).text;
}

Result<std::vector<SnapshotSummary>> App::ListSnapshots(const std::string& type, std::int64_t year,
                                                        std::int64_t month, std::int64_t day) const {
  if (!history_) return fail(kNoHistory);
  const Current now = current();
  // The loop below takes the first row as the newest snapshot, so it depends on the order in which
  // these rows are returned.
  const std::vector<SnapshotRow> rows = TRY(history_->listReport(now.store->dataDir(), keyOf(type, year, month, day)));
  const std::string text = TRY(currentText(*now.store, type, year, month, day));
  std::vector<SnapshotSummary> out;
  out.reserve(rows.size());
  for (const SnapshotRow& row : rows) {
    const auto read = TRY(history_->read(row.id));
    if (!read) continue;  // thinned away meanwhile
    // The newest snapshot holds the last saved text: while the file holds it too, it is no
    // earlier version.
    if (&row == &rows.front() && read->second == text) continue;
    const LineChanges changes = lineChanges(read->second, text);
    out.push_back(SnapshotSummary{row.id, row.takenMs, row.size, changes.added, changes.removed, row.relPath});
  }
  return out;
}

Result<SnapshotDocument> App::ReadSnapshot(std::int64_t id) const {
  if (!history_) return fail(kNoHistory);
  const auto read = TRY(history_->read(id));
  // Ids are not tied to one data folder, so a snapshot taken under a different folder than the
  // current one is refused here.
  if (!read || read->first.dataDir != current().store->dataDir()) return noSuchVersion();
  const auto& [row, content] = *read;
  return SnapshotDocument{row.id, row.takenMs, row.size, row.relPath, content};
}

Result<CheckedWrite> App::RestoreSnapshot(const std::string& fullPath, const std::optional<FileVersion>& version,
                                          std::int64_t id) const {
  if (!history_) return fail(kNoHistory);
  // The store is chosen by the path rather than taken from current(), and the snapshot's data
  // folder is then checked against that same store.
  const auto store = TRY(storeFor(fullPath));
  const auto report = store->summaryOfPath(fullPath);
  const auto read = TRY(history_->read(id));
  // The null tests come first because the later operands dereference read and report. The key
  // comparison keeps one report's text from being written over another report.
  if (!report || !read || read->first.dataDir != store->dataDir() ||
      read->first.reportKey != ReportStore::reportKeyOf(*report)) {
    return noSuchVersion();
  }
  return store->SaveReportChecked(fullPath, version, read->second, ReplaceReason::keepAll);
}

Result<std::vector<DeletedReport>> App::ListDeletedReports() const {
  if (!history_) return fail(kNoHistory);
  // One Current serves both the history query and the scan, so the two lists being compared
  // concern the same data folder.
  const Current now = current();
  const std::vector<SnapshotRow> rows = TRY(history_->latestPerReport(now.store->dataDir()));
  // A failed scan ends the call with its error; going on with an empty set would make every report
  // in the history look deleted.
  const ReportStore::Scan scan = TRY(now.store->scanAllReports());
  std::set<std::string, std::less<>> present;
  for (const ReportSummary& r : scan.daily) present.insert(ReportStore::reportKeyOf(r));
  for (const ReportSummary& r : scan.monthly) present.insert(ReportStore::reportKeyOf(r));
  std::vector<DeletedReport> out;
  for (const SnapshotRow& row : rows) {
    if (present.contains(row.reportKey)) continue;
    // The key is split at its first colon: "x:y:z" gives "x" and "y:z". A key without a colon is
    // left out of the list.
    const std::size_t colon = row.reportKey.find(':');
    if (colon == std::string::npos) continue;
    out.push_back(DeletedReport{row.id, row.reportKey.substr(0, colon), row.reportKey.substr(colon + 1), row.relPath,
                                row.takenMs, row.size});
  }
  return out;
}

Result<ReportSummary> App::RestoreDeletedReport(std::int64_t id) const {
  if (!history_) return fail(kNoHistory);
  const Current now = current();
  const auto read = TRY(history_->read(id));
  if (!read || read->first.dataDir != now.store->dataDir()) return noSuchVersion();
  // There is no path from the caller here, so the report goes back to the relative path stored
  // with its snapshot, inside the current store.
  return now.store->RecreateReport(read->first.relPath, read->second);
}

Status App::DeleteReport(const std::string& fullPath) const { return TRY(storeFor(fullPath))->DeleteReport(fullPath); }

std::string App::GetHistoryStatus() const { return history_ ? history_->problem() : std::string(); }

std::string App::TakeHistoryNotice() const { return history_ ? history_->takeNotice() : std::string(); }

}  // namespace tomeliq
