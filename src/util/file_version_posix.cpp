#include <sys/stat.h>

#include <cerrno>

#include "util/file_fault.h"
#include "util/file_io.h"
#include "util/file_version.h"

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
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<FileVersion>();
    return std::unexpected(fileError("stat", path, errno));
  }
  FileVersion v;
  v.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  v.size = static_cast<std::uint64_t>(st.st_size);
  v.fileId = static_cast<std::uint64_t>(st.st_ino);
  return v;
}

}  // namespace tomeliq
