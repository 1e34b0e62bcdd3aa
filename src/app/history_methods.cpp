// The bound methods over the reports' history.
#include <set>

#include "app/app.h"
#include "history/line_changes.h"
#include "util/file_io.h"

namespace tomeliq {

namespace {

constexpr const char* kNoHistory = "履歴を利用できません";

// The report's text now; empty when it has no file.
Result<std::string> currentText(const ReportStore& store, const std::string& type, std::int64_t year,
                                std::int64_t month, std::int64_t day) {
  auto found = type == kMonthlyType ? store.findMonthly(year, month) : store.findDaily(year, month, day);
  if (!found) return std::unexpected(found.error());
  if (!*found) return std::string();
  return readFile(std::string((*found)->fullPath()));
}

std::string keyOf(const std::string& type, std::int64_t year, std::int64_t month, std::int64_t day) {
  return ReportStore::reportKeyOf(type, year, month, day);
}

}  // namespace

Result<std::vector<SnapshotSummary>> App::ListSnapshots(const std::string& type, std::int64_t year,
                                                        std::int64_t month, std::int64_t day) const {
  if (!history_) return fail(kNoHistory);
  const Current now = current();
  auto rows = history_->listReport(now.store->dataDir(), keyOf(type, year, month, day));
  if (!rows) return std::unexpected(rows.error());
  auto text = currentText(*now.store, type, year, month, day);
  if (!text) return std::unexpected(text.error());
  std::vector<SnapshotSummary> out;
  out.reserve(rows->size());
  for (const SnapshotRow& row : *rows) {
    auto read = history_->read(row.id);
    if (!read) return std::unexpected(read.error());
    if (!*read) continue;  // thinned away meanwhile
    // The newest snapshot holds the last saved text: while the file holds it too, it is no
    // earlier version.
    if (&row == &rows->front() && (*read)->second == *text) continue;
    const LineChanges changes = lineChanges((*read)->second, *text);
    out.push_back(SnapshotSummary{row.id, row.takenMs, row.size, changes.added, changes.removed, row.relPath});
  }
  return out;
}

Result<SnapshotDocument> App::ReadSnapshot(std::int64_t id) const {
  if (!history_) return fail(kNoHistory);
  auto read = history_->read(id);
  if (!read) return std::unexpected(read.error());
  if (!*read || (*read)->first.dataDir != current().store->dataDir()) return fail("この版は見つかりません");
  const auto& [row, content] = **read;
  return SnapshotDocument{row.id, row.takenMs, row.size, row.relPath, content};
}

Result<CheckedWrite> App::RestoreSnapshot(const std::string& fullPath, const std::optional<FileVersion>& version,
                                          std::int64_t id) const {
  if (!history_) return fail(kNoHistory);
  auto store = storeFor(fullPath);
  if (!store) return std::unexpected(store.error());
  const auto report = (*store)->summaryOfPath(fullPath);
  auto read = history_->read(id);
  if (!read) return std::unexpected(read.error());
  if (!report || !*read || (*read)->first.dataDir != (*store)->dataDir() ||
      (*read)->first.reportKey != ReportStore::reportKeyOf(*report)) {
    return fail("この版は見つかりません");
  }
  return (*store)->SaveReportChecked(fullPath, version, (*read)->second, ReplaceReason::keepAll);
}

Result<std::vector<DeletedReport>> App::ListDeletedReports() const {
  if (!history_) return fail(kNoHistory);
  const Current now = current();
  auto rows = history_->latestPerReport(now.store->dataDir());
  if (!rows) return std::unexpected(rows.error());
  auto scan = now.store->scanAllReports();
  if (!scan) return std::unexpected(scan.error());
  std::set<std::string, std::less<>> present;
  for (const ReportSummary& r : scan->daily) present.insert(ReportStore::reportKeyOf(r));
  for (const ReportSummary& r : scan->monthly) present.insert(ReportStore::reportKeyOf(r));
  std::vector<DeletedReport> out;
  for (const SnapshotRow& row : *rows) {
    if (present.contains(row.reportKey)) continue;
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
  auto read = history_->read(id);
  if (!read) return std::unexpected(read.error());
  if (!*read || (*read)->first.dataDir != now.store->dataDir()) return fail("この版は見つかりません");
  return now.store->RecreateReport((*read)->first.relPath, (*read)->second);
}

std::string App::GetHistoryStatus() const { return history_ ? history_->problem() : std::string(); }

}  // namespace tomeliq
