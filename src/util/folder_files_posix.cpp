#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "util/file_fault.h"
#include "util/folder_files.h"
#include "util/stat_version.h"

namespace tomeliq {

namespace {

// The file name of `path` as a C string in `name`; false when it cannot be one.
bool nameOf(std::string_view path, char (&name)[NAME_MAX + 1]) {
  const std::size_t slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (base.empty() || base.size() > NAME_MAX) return false;
  std::memcpy(name, base.data(), base.size());
  name[base.size()] = '\0';
  return true;
}

}  // namespace

FolderFiles::FolderFiles(std::string path) : path_(std::move(path)) {
  if (fileFaultFor(FileCall::open, path_) != 0) return;
  int fd;
  do {
    fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  handle_ = fd;
}

FolderFiles::~FolderFiles() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::optional<FileVersion> FolderFiles::versionOf(std::string_view path) const {
  char name[NAME_MAX + 1];
  if (handle_ < 0 || !nameOf(path, name) || fileFaultFor(FileCall::stat, path) != 0) return std::nullopt;
  struct stat st{};
  if (::fstatat(static_cast<int>(handle_), name, &st, 0) != 0) return std::nullopt;
  return versionOfStat(st);
}

std::optional<FileVersion> FolderFiles::read(std::string_view path, std::string& bytes) const {
  char name[NAME_MAX + 1];
  if (handle_ < 0 || !nameOf(path, name) || fileFaultFor(FileCall::open, path) != 0) return std::nullopt;
  int fd;
  do {
    fd = ::openat(static_cast<int>(handle_), name, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  if (fileFaultFor(FileCall::stat, path) != 0 || ::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  // One byte more than the size asks for the end in the same read, unless the file grew.
  std::size_t want = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1;
  std::size_t got = 0;
  bool failed = false;
  for (;;) {
    bytes.resize_and_overwrite(want, [&](char* p, std::size_t size) {
      while (got < size) {
        if (fileFaultFor(FileCall::read, path) != 0) {
          failed = true;
          break;
        }
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          failed = n < 0;
          size = got;  // the end, or the failure
          break;
        }
        got += static_cast<std::size_t>(n);
      }
      return std::min(got, size);
    });
    if (failed || bytes.size() < want) break;
    want *= 2;  // filled to the last byte: the file grew since fstat
  }
  ::close(fd);  // read-only: nothing a close failure could lose
  if (failed) return std::nullopt;
  return versionOfStat(st);
}

}  // namespace tomeliq
