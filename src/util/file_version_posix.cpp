/*
 * Asks stat() about one path and sorts the outcome into a version, nothing or an error, a fault
 * from fileFaultFor included.
 */
#include <sys/stat.h>

#include <cerrno>

#include "util/file_fault.h"
#include "util/file_io.h"
#include "util/file_version.h"
#include "util/stat_version.h"

namespace tomeliq {

Result<std::optional<FileVersion>> fileVersionOf(const std::string& path) {
  struct stat st{};
  int rc = -1;
  if (const int err = fileFaultFor(FileCall::stat, path)) {
    errno = err;
  } else {
    rc = ::stat(path.c_str(), &st);
  }
  if (rc < 0) {
    // ENOTDIR: a parent in the path is no folder, so no file can hold the name.
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<FileVersion>();
    return std::unexpected(fileError("stat", path, errno));
  }
  return versionOfStat(st);
}

}  // namespace tomeliq
