/*
 * Keeps the index's bytes in a nameless file reached only through its descriptor. An append
 * reserves its range by moving one atomic end offset and then fills it with positioned writes; the
 * offset it returns is what a later read takes. Reads are positioned too, so threads share no file
 * position and take no lock.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "search/index_file.h"
#include "util/file_io.h"
#include "util/paths.h"
#include "util/xdg_dirs.h"

namespace tomeliq {

namespace {

// The folder and its parent, for this user alone when they are made.
Status makeFolder(const std::string& folder) {
  const std::string parent = parentDir(folder);
  // mkdir makes one level only, so the parent comes first. A folder that already exists counts as
  // success and keeps the mode it has.
  if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(fileError("mkdir", parent, errno));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(fileError("mkdir", folder, errno));
  return {};
}

// A file without a name: O_TMPFILE where the file system has it, else a new name removed at once.
int openNameless(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These three errors are how a kernel or file system without O_TMPFILE answers; another failure
  // goes back with errno intact for create's message.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
#endif
  std::string name = joinPath(folder, ".search-XXXXXX");
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0 && ::unlink(name.c_str()) != 0) {
    // close may overwrite errno, which create still reads.
    const int err = errno;
    ::close(named);
    errno = err;
    return -1;
  }
  return named;
}

}  // namespace

Result<std::shared_ptr<IndexFile>> IndexFile::create(const std::string& folder) {
  TRY(makeFolder(folder));
  const int fd = openNameless(folder);
  if (fd < 0) return std::unexpected(fileError("create a file in", folder, errno));
  return std::shared_ptr<IndexFile>(new IndexFile(fd));
}

IndexFile::~IndexFile() { ::close(static_cast<int>(handle_)); }

Result<std::uint64_t> IndexFile::append(std::span<const std::byte> bytes) {
  // Reserving before writing keeps concurrent appends apart: from an end of 100, appends of 40 and
  // 10 bytes can get 100 and 140.
  const std::uint64_t at = end_.fetch_add(bytes.size(), std::memory_order_relaxed);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(static_cast<int>(handle_), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno, so it is reported as a full disk.
    if (n <= 0) return std::unexpected(fileError("write", "the search's file", n < 0 ? errno : ENOSPC));
    done += static_cast<std::size_t>(n);
  }
  return at;
}

bool IndexFile::read(std::uint64_t at, std::span<std::byte> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(static_cast<int>(handle_), out.data() + done, out.size() - done,
                              static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

Result<std::string> indexFileFolder() {
  return joinPath(TRY(xdgBaseDir("XDG_CACHE_HOME", ".cache")), "Brivane");
}

}  // namespace tomeliq
