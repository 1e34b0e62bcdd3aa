#pragma once

#include <sys/stat.h>

#include "util/file_version.h"

namespace tomeliq {

// A file's version from what stat or fstat told of it (POSIX).
[[nodiscard]] inline FileVersion versionOfStat(const struct stat& st) noexcept {
  FileVersion v;
  v.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  v.size = static_cast<std::uint64_t>(st.st_size);
  v.fileId = static_cast<std::uint64_t>(st.st_ino);
  return v;
}

}  // namespace tomeliq
