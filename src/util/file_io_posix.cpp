#include "util/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "util/file_fault.h"
#include "util/paths.h"

namespace tomeliq {

namespace {

// Each system call asks the fault seam first; an injected fault looks like the real failure.
bool faulted(FileCall call, std::string_view path) {
  if (const int err = fileFaultFor(call, path)) {
    errno = err;
    return true;
  }
  return false;
}

int sysOpen(const std::string& path, int flags, mode_t mode = 0) {
  if (faulted(FileCall::open, path)) return -1;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int sysClose(int fd, const std::string& path) {
  if (faulted(FileCall::close, path)) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return ::close(fd);
}

int sysFsync(int fd, const std::string& path) {
  if (faulted(FileCall::sync, path)) return -1;
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

int sysStat(const std::string& path, struct stat* st) {
  if (faulted(FileCall::stat, path)) return -1;
  return ::stat(path.c_str(), st);
}

int sysMkdir(const std::string& path) {
  if (faulted(FileCall::mkdir, path)) return -1;
  return ::mkdir(path.c_str(), 0755);
}

int sysUnlink(const std::string& path) {
  if (faulted(FileCall::unlink, path)) return -1;
  return ::unlink(path.c_str());
}

// Removes a file we made ourselves after a failure; the seam is not asked, because nothing
// could be done about a failure here and the original error is the one to report.
void discard(const std::string& path) { ::unlink(path.c_str()); }

// Writes all of `bytes`, resuming after short writes and interruptions.
bool writeAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    if (faulted(FileCall::write, path)) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Status syncDir(const std::string& dir) {
  const int fd = sysOpen(dir, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return std::unexpected(fileError("open", dir, errno));
  if (sysFsync(fd, dir) < 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(fileError("fsync", dir, err));
  }
  if (sysClose(fd, dir) < 0) return std::unexpected(fileError("close", dir, errno));
  return {};
}

std::string tempPathBeside(const std::string& target) {
  // Short and independent of the target's name, so a long name cannot overflow NAME_MAX;
  // the leading dot keeps it out of every lookup.
  static std::atomic<unsigned long> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".tomeliq-%ld-%lu.tmp", static_cast<long>(::getpid()),
                counter.fetch_add(1) + 1);
  return joinPath(parentDir(target), name);
}

// A flushed and closed new file beside `target` holding `bytes`; its path, or the error
// (named after `target`, the file the user asked for). Nothing stays behind on failure.
Result<std::string> writeTempBeside(const std::string& target, std::string_view bytes, const mode_t* keepMode) {
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = tempPathBeside(target);
    fd = sysOpen(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0 || errno != EEXIST) break;  // EEXIST: a leftover of a crashed process
  }
  if (fd < 0) return std::unexpected(fileError("open", target, errno));

  auto failWith = [&](const char* operation) -> std::unexpected<Error> {
    const int err = errno;
    ::close(fd);
    discard(temp);
    return std::unexpected(fileError(operation, target, err));
  };
  if (keepMode != nullptr) {
    if (faulted(FileCall::chmod, temp) || ::fchmod(fd, *keepMode) < 0) return failWith("chmod");
  }
  if (!writeAll(fd, bytes, temp)) return failWith("write");
  if (sysFsync(fd, temp) < 0) return failWith("fsync");
  if (sysClose(fd, temp) < 0) {
    const int err = errno;
    discard(temp);
    return std::unexpected(fileError("close", target, err));
  }
  return temp;
}

// rename(2) that never replaces: 0 on success, otherwise -1 with errno (EEXIST when taken).
int renameNoReplace(const std::string& from, const std::string& to) {
  int rc = -1;
  if (!faulted(FileCall::rename, from)) {
    rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  }
  if (rc == 0 || (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) return rc;

  // The file system has no no-replace rename: a hard link fails when the name is taken.
  if (faulted(FileCall::link, to) || ::link(from.c_str(), to.c_str()) < 0) return -1;
  if (sysUnlink(from) < 0) {
    const int err = errno;
    discard(to);
    errno = err;
    return -1;
  }
  return 0;
}

// The first eight bytes of `name` as a big-endian number (zero-padded), so that comparing two
// keys compares those bytes as unsigned values, the order std::string uses.
std::uint64_t prefixKey(std::string_view name) {
  std::uint64_t key = 0;
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  for (std::size_t i = 0; i < 8; ++i) {
    key = (key << 8) | (i < n ? static_cast<unsigned char>(name[i]) : 0u);
  }
  return key;
}

// The names of one folder as read, all in one buffer: the sort moves small records instead of
// strings, and each entry's string is made once, in its final place.
class NameBuffer {
 public:
  void add(std::string_view name, bool isDir) {
    found_.push_back({prefixKey(name), bytes_.size(), name.size(), isDir});
    bytes_.append(name);
  }

  // Folders hold hundreds of names that share their first bytes' pattern: sorting on an
  // integer prefix first, with the full comparison only on a tie, keeps the sort cheap.
  std::vector<DirEntry> sortedEntries() {
    std::sort(found_.begin(), found_.end(), [this](const Found& a, const Found& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      return name(a) < name(b);
    });
    std::vector<DirEntry> entries;
    entries.reserve(found_.size());
    for (const Found& f : found_) entries.push_back(DirEntry{std::string(name(f)), f.isDir});
    return entries;
  }

 private:
  struct Found {
    std::uint64_t prefix;
    std::size_t offset;
    std::size_t size;
    bool isDir;
  };
  std::string_view name(const Found& f) const { return std::string_view(bytes_).substr(f.offset, f.size); }

  std::string bytes_;
  std::vector<Found> found_;
};

}  // namespace

Error fileError(std::string_view operation, std::string_view path, int errnum) {
  char buffer[256];
  const char* reason = ::strerror_r(errnum, buffer, sizeof buffer);
  std::string text;
  text.reserve(operation.size() + path.size() + 40);
  text.append(operation).append(" ").append(path).append(": ").append(reason);
  return Error{std::move(text)};
}

Error fileError(std::string_view operation, std::string_view from, std::string_view to, int errnum) {
  std::string paths;
  paths.append(from).append(" ").append(to);
  return fileError(operation, paths, errnum);
}

Result<std::string> readFile(const std::string& path) {
  const int fd = sysOpen(path, O_RDONLY);
  if (fd < 0) return std::unexpected(fileError("open", path, errno));
  std::string content;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    if (faulted(FileCall::read, path)) {
      const int err = errno;
      ::close(fd);
      return std::unexpected(fileError("read", path, err));
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return std::unexpected(fileError("read", path, err));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);  // read-only: nothing a close failure could lose
  return content;
}

Status writeFileAtomic(const std::string& path, std::string_view bytes) {
  struct stat st {};
  mode_t mode = 0;
  const mode_t* keepMode = nullptr;
  if (sysStat(path, &st) == 0) {
    mode = st.st_mode & 07777;
    keepMode = &mode;
  } else if (errno != ENOENT) {
    return std::unexpected(fileError("stat", path, errno));
  }

  auto temp = writeTempBeside(path, bytes, keepMode);
  if (!temp) return std::unexpected(temp.error());
  int rc = -1;
  if (!faulted(FileCall::rename, *temp)) rc = ::rename(temp->c_str(), path.c_str());
  if (rc < 0) {
    const int err = errno;
    discard(*temp);
    return std::unexpected(fileError("rename", *temp, path, err));
  }
  return syncDir(parentDir(path));
}

Result<Placement> createFileExclusive(const std::string& path, std::string_view bytes) {
  auto temp = writeTempBeside(path, bytes, nullptr);
  if (!temp) return std::unexpected(temp.error());
  if (renameNoReplace(*temp, path) < 0) {
    const int err = errno;
    discard(*temp);
    if (err == EEXIST) return Placement::nameTaken;
    return std::unexpected(fileError("rename", *temp, path, err));
  }
  if (auto synced = syncDir(parentDir(path)); !synced) return std::unexpected(synced.error());
  return Placement::placed;
}

Result<Placement> moveNoReplace(const std::string& from, const std::string& to) {
  if (renameNoReplace(from, to) < 0) {
    if (errno == EEXIST) return Placement::nameTaken;
    return std::unexpected(fileError("rename", from, to, errno));
  }
  const std::string toDir = parentDir(to);
  if (auto synced = syncDir(toDir); !synced) return std::unexpected(synced.error());
  if (const std::string fromDir = parentDir(from); fromDir != toDir) {
    if (auto synced = syncDir(fromDir); !synced) return std::unexpected(synced.error());
  }
  return Placement::placed;
}

Status makeDirs(const std::string& path) {
  const std::string clean = cleanPath(path);
  struct stat st {};
  if (sysStat(clean, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(fileError("mkdir", clean, ENOTDIR));
  }
  if (errno != ENOENT) return std::unexpected(fileError("stat", clean, errno));

  const std::string parent = parentDir(clean);
  if (parent != clean) {
    if (auto made = makeDirs(parent); !made) return made;
  }
  if (sysMkdir(clean) < 0) {
    const int err = errno;
    // Another thread or process may have made it meanwhile.
    if (err == EEXIST && ::stat(clean.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return std::unexpected(fileError("mkdir", clean, err));
  }
  return {};
}

Result<std::optional<std::vector<DirEntry>>> listDir(const std::string& path) {
  const int fd = sysOpen(path, O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::vector<DirEntry>>{};
    return std::unexpected(fileError("open", path, errno));
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(fileError("open", path, err));
  }
  if (faulted(FileCall::read, path)) {
    const int err = errno;
    ::closedir(dir);
    return std::unexpected(fileError("readdir", path, err));
  }

  NameBuffer names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) {
        const int err = errno;
        ::closedir(dir);
        return std::unexpected(fileError("readdir", path, err));
      }
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    bool isDir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // The kind is not in the entry, or it is a link: ask for the kind of what it names.
      struct stat st {};
      isDir = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    names.add(name, isDir);
  }
  ::closedir(dir);
  return std::optional<std::vector<DirEntry>>(names.sortedEntries());
}

}  // namespace tomeliq
