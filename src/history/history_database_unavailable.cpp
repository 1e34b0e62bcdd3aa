// The snapshot file where this build has no SQLite: it never opens, so the store saves
// without snapshots and the page says once that the history is off.
#ifndef TOMELIQ_HISTORY_SQLITE

#include "history/history_database.h"

namespace tomeliq {

struct HistoryDatabase::Impl {};

HistoryDatabase::HistoryDatabase(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HistoryDatabase::~HistoryDatabase() = default;

Result<std::unique_ptr<HistoryDatabase>> HistoryDatabase::open(const std::string& path) {
  return fail("open " + path + ": this build keeps no history (built without SQLite)");
}

namespace {
std::unexpected<Error> closed() { return fail("the history is not open"); }
}  // namespace

Result<std::int64_t> HistoryDatabase::add(std::string_view, std::string_view, std::string_view, std::int64_t,
                                          std::string_view) {
  return closed();
}
Result<std::vector<SnapshotRow>> HistoryDatabase::listReport(std::string_view, std::string_view) { return closed(); }
Result<std::vector<SnapshotRow>> HistoryDatabase::latestPerReport(std::string_view) { return closed(); }
Result<std::optional<std::pair<SnapshotRow, std::string>>> HistoryDatabase::read(std::int64_t) { return closed(); }
Result<std::vector<SnapshotAge>> HistoryDatabase::ages(std::int64_t (*)(std::int64_t)) { return closed(); }
Status HistoryDatabase::remove(const std::vector<std::int64_t>&) { return closed(); }
Result<std::int64_t> HistoryDatabase::snapshotCount() { return closed(); }
Result<std::int64_t> HistoryDatabase::contentCount() { return closed(); }
Result<std::string> HistoryDatabase::integrityCheck() { return closed(); }

}  // namespace tomeliq

#endif  // !TOMELIQ_HISTORY_SQLITE
