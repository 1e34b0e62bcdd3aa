#include "store/report_write.h"

#include <mutex>
#include <set>

#include "store/report_names.h"
#include "store/report_store.h"
#include "store/store_lock.h"
#include "util/paths.h"

namespace tomeliq {

void sweepFolderOnce(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(folder).second) return;
  }
  // Housekeeping only: a folder that cannot be swept can still be written.
  (void)sweepLeftovers(folder);
}

Status replaceReportFile(const std::string& path, std::string_view bytes) {
  sweepFolderOnce(parentDir(path));
  return writeFileAtomic(path, bytes);
}

Result<Placement> createReportFile(const std::string& path, std::string_view bytes) {
  sweepFolderOnce(parentDir(path));
  return createFileExclusive(path, bytes);
}

Result<Placement> moveReportFile(const std::string& from, const std::string& to) {
  if (Status writable = requireWritable(from); !writable) return std::unexpected(writable.error());
  sweepFolderOnce(parentDir(to));
  return moveNoReplace(from, to);
}

void ReportStore::sweepLeftoverFiles() const {
  const auto lock = lockStore();
  auto top = listDir(dataDir_);
  if (!top || !*top) return;
  for (const DirEntry& entry : **top) {
    if (entry.isDir && matchYearFolder(entry.name)) sweepFolderOnce(joinPath(dataDir_, entry.name));
  }
}

}  // namespace tomeliq
