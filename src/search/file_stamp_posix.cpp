/*
 * Reads a file's stamp with stat, which follows symbolic links, so a link gives the time, size and
 * inode of its target.
 */
#include <sys/stat.h>

#include "search/file_stamp.h"

namespace tomeliq {

std::optional<FileStamp> fileStampOf(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileStamp s;
  s.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.identity = static_cast<std::uint64_t>(st.st_ino);
  return s;
}

}  // namespace tomeliq
