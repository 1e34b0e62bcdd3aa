#include "util/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "util/bytes_hash.h"
#include "util/file_fault.h"
#include "util/leftover_names.h"
#include "util/paths.h"
#include "util/torn_rewrite.h"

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

int sysLstat(const std::string& path, struct stat* st) {
  if (faulted(FileCall::stat, path)) return -1;
  return ::lstat(path.c_str(), st);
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

std::atomic<unsigned long> nameCounter{0};

std::string tempPathBeside(const std::string& target) {
  // Short and independent of the target's name, so a long name cannot overflow NAME_MAX;
  // the leading dot keeps it out of every lookup.
  return joinPath(parentDir(target), temporaryName(static_cast<std::uint64_t>(::getpid()), ++nameCounter));
}

// Makes a new file at `temp` holding `bytes`, flushed and closed. Errors name `temp`, the file
// the system refused: the target itself may well be writable. Nothing stays behind on failure,
// nor when `beforeReplace`, asked before the flush, says no (then false).
Result<bool> writeNewFile(const std::string& temp, std::string_view bytes, const mode_t* keepMode, int& openErr,
                          const BeforeReplace& beforeReplace) {
  openErr = 0;
  const int fd = sysOpen(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    openErr = errno;
    // A folder that takes no new file is the one to name, not our temporary file in it.
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      return std::unexpected(fileError("create a file in", parentDir(temp), errno));
    }
    return std::unexpected(fileError("open", temp, errno));
  }
  auto failWith = [&](const char* operation) -> std::unexpected<Error> {
    const int err = errno;
    ::close(fd);
    discard(temp);
    return std::unexpected(fileError(operation, temp, err));
  };
  if (keepMode != nullptr) {
    if (faulted(FileCall::chmod, temp) || ::fchmod(fd, *keepMode) < 0) return failWith("chmod");
  }
  if (!writeAll(fd, bytes, temp)) return failWith("write");
  if (beforeReplace) {
    // The bytes start for the disk now, so that the work asked for overlaps their journey; the
    // fsync below is still what makes them durable, and a failure here only loses the head start.
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    auto go = beforeReplace();
    if (!go || !*go) {
      ::close(fd);
      discard(temp);
      return go;
    }
  }
  if (sysFsync(fd, temp) < 0) return failWith("fsync");
  if (sysClose(fd, temp) < 0) {
    const int err = errno;
    discard(temp);
    return std::unexpected(fileError("close", temp, err));
  }
  return true;
}

// A flushed and closed new file beside `target` holding `bytes`; its path, or the error; nothing
// when `beforeReplace` said no.
Result<std::optional<std::string>> writeTempBesideIf(const std::string& target, std::string_view bytes,
                                                     const mode_t* keepMode, const BeforeReplace& beforeReplace) {
  for (int attempt = 0;; ++attempt) {
    std::string temp = tempPathBeside(target);
    int openErr = 0;
    auto made = writeNewFile(temp, bytes, keepMode, openErr, beforeReplace);
    if (made) return *made ? std::optional(std::move(temp)) : std::nullopt;
    // EEXIST: a leftover of a crashed process holds the name; take the next one.
    if (openErr != EEXIST || attempt == 99) return std::unexpected(made.error());
  }
}

// A new file beside `target` for a write that asks nothing first.
Result<std::string> writeTempBeside(const std::string& target, std::string_view bytes, const mode_t* keepMode) {
  auto made = writeTempBesideIf(target, bytes, keepMode, {});
  if (!made) return std::unexpected(made.error());
  return std::move(**made);
}

// Rewrites the file at `path` in place, the same file with every one of its names: the bytes
// from the start, the rest cut off, flushed.
Status overwriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = sysOpen(path, O_WRONLY);
  if (fd < 0) return std::unexpected(fileError("open", path, errno));
  auto failWith = [&](const char* operation) -> std::unexpected<Error> {
    const int err = errno;
    ::close(fd);
    return std::unexpected(fileError(operation, path, err));
  };
  if (!writeAll(fd, bytes, path)) return failWith("write");
  if (faulted(FileCall::write, path) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) < 0) {
    return failWith("truncate");
  }
  if (sysFsync(fd, path) < 0) return failWith("fsync");
  if (sysClose(fd, path) < 0) return std::unexpected(fileError("close", path, errno));
  return {};
}

// A file with several hard links cannot be renamed over without splitting it from its other
// names, so it is rewritten in place. First a flushed copy of the old bytes followed by the new
// ones goes beside it, under a name that carries the file's number, the new bytes' hash and
// where the old bytes end: a failed rewrite is undone from memory, and after a crash the next
// sweep tells a torn rewrite of ours from a later edit by another program (sweepLeftovers).
// At every moment one whole version is on the disk.
Status rewriteKeepingLinks(const std::string& target, const struct stat& st, std::string_view bytes) {
  auto old = readFile(target);
  if (!old) return std::unexpected(old.error());
  const std::string keep = joinPath(
      parentDir(target), keptCopyName(static_cast<std::uint64_t>(::getpid()), ++nameCounter,
                                      static_cast<std::uint64_t>(st.st_ino), stableHashBytes(bytes), old->size()));
  std::string both;
  both.reserve(old->size() + bytes.size());
  both.append(*old).append(bytes);
  // The copy gets its name only once whole, so that the sweep never judges by a torn copy.
  const mode_t ownerOnly = 0600;
  auto temp = writeTempBeside(target, both, &ownerOnly);
  if (!temp) return std::unexpected(temp.error());
  if (faulted(FileCall::rename, *temp) || ::rename(temp->c_str(), keep.c_str()) < 0) {
    const int err = errno;
    discard(*temp);
    return std::unexpected(fileError("rename", *temp, keep, err));
  }
  if (Status synced = syncDir(parentDir(target)); !synced) {
    discard(keep);
    return synced;
  }
  if (Status rewritten = overwriteInPlace(target, bytes); !rewritten) {
    if (overwriteInPlace(target, *old)) discard(keep);
    return rewritten;
  }
  // Should this fail, the sweep finds the new bytes in place and removes the copy.
  discard(keep);
  return {};
}

// The path of the file itself when `path` is a symbolic link, so that the link stays and
// its target is replaced in its own folder.
Result<std::string> resolveLinks(const std::string& path) {
  struct stat st {};
  if (sysLstat(path, &st) < 0) {
    if (errno == ENOENT) return path;
    return std::unexpected(fileError("stat", path, errno));
  }
  if (!S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::unexpected(fileError("open", path, errno));
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// The file system's answer to writing the existing file: a file without any write
// permission is the user's mark of a read-only report, honoured also by a process (root)
// that the system would let through. Asked without opening the file, which a watcher would
// see as a write.
Status checkWritable(const std::string& target, const struct stat& st, const std::string& shownPath) {
  if ((st.st_mode & 0222) == 0) return std::unexpected(fileError("open", shownPath, EACCES));
  if (faulted(FileCall::stat, target) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) < 0) {
    return std::unexpected(fileError("open", shownPath, errno));
  }
  return {};
}

// The time this process started; a leftover carrying our own process number but older than
// this was made by an earlier process that had the same number.
const std::time_t processStart = std::time(nullptr);

bool writerAlive(std::uint64_t pid, const struct stat& st) {
  if (pid == static_cast<std::uint64_t>(::getpid())) return st.st_mtime >= processStart;
  if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Ends a rewrite a crash cut off, from the copy it kept: the old bytes go back only into a
// file that is provably our torn write; a file another program changed since stays as it is,
// with the old bytes kept beside it as a conflict copy.
Status recoverKeptCopy(const std::string& folder, const std::string& keepPath, const LeftoverName& name,
                       const std::vector<DirEntry>& entries) {
  struct stat keepSt {};
  if (sysLstat(keepPath, &keepSt) < 0) return std::unexpected(fileError("stat", keepPath, errno));
  for (const DirEntry& entry : entries) {
    if (entry.isDir || entry.name.starts_with(".tomeliq-")) continue;
    const std::string path = joinPath(folder, entry.name);
    struct stat st {};
    if (sysLstat(path, &st) < 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_ino != name.fileNumber || st.st_dev != keepSt.st_dev) continue;
    auto now = readFile(path);
    if (!now) return std::unexpected(now.error());
    auto kept = readFile(keepPath);
    if (!kept) return std::unexpected(kept.error());
    TRY(finishKeptRewrite(folder, entry.name, *now, *kept, name,
                          [&](std::string_view old) { return overwriteInPlace(path, old); }));
    if (sysUnlink(keepPath) < 0) return std::unexpected(fileError("unlink", keepPath, errno));
    return {};
  }
  return {};  // the file is gone or was replaced: the copy stays, the only trace of its text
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

}  // namespace

Error fileError(std::string_view operation, std::string_view path, int errnum) {
  char buffer[256];
  const char* reason = ::strerror_r(errnum, buffer, sizeof buffer);
  std::string text;
  text.reserve(operation.size() + path.size() + 40);
  text.append(operation).append(" ").append(path).append(": ").append(reason);
  return Error{std::move(text), errnoKind(errnum)};
}

Status readFileInPieces(const std::string& path, const std::function<bool(std::string_view)>& take,
                        const std::function<void(std::uint64_t)>& sized) {
  const int fd = sysOpen(path, O_RDONLY);
  if (fd < 0) return std::unexpected(fileError("open", path, errno));
  if (struct stat st {}; sized && ::fstat(fd, &st) == 0) sized(static_cast<std::uint64_t>(st.st_size));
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
    if (n == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
  }
  ::close(fd);  // read-only: nothing a close failure could lose
  return {};
}

Status readFileInto(const std::string& path, std::string& content) {
  content.clear();
  const int fd = sysOpen(path, O_RDONLY);
  if (fd < 0) return std::unexpected(fileError("open", path, errno));
  int err = 0;
  // Reads into `at` until `room` is full or the file ends; gives how many bytes came.
  auto readInto = [&](char* at, std::size_t room) {
    std::size_t done = 0;
    while (done < room) {
      if (faulted(FileCall::read, path)) {
        err = errno;
        break;
      }
      const ssize_t n = ::read(fd, at + done, room - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) err = errno;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  };
  // Straight into the string, sized once from the open file's length...
  struct stat st {};
  const std::size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  content.resize_and_overwrite(size, [&](char* p, std::size_t room) { return readInto(p, room); });
  // ...then on to the end, should the file have grown since (a short read has met it already).
  if (content.size() == size) {
    char more[16 * 1024];
    while (err == 0) {
      const std::size_t n = readInto(more, sizeof more);
      content.append(more, n);
      if (n < sizeof more) break;
    }
  }
  ::close(fd);  // read-only: nothing a close failure could lose
  if (err != 0) return std::unexpected(fileError("read", path, err));
  return {};
}

Status writeFileAtomic(const std::string& path, std::string_view bytes) {
  TRY(writeFileAtomicIf(path, bytes, {}));
  return {};
}

Result<bool> writeFileAtomicIf(const std::string& path, std::string_view bytes, const BeforeReplace& beforeReplace) {
  auto target = resolveLinks(path);
  if (!target) return std::unexpected(target.error());
  struct stat st {};
  mode_t mode = 0;
  const mode_t* keepMode = nullptr;
  if (sysStat(*target, &st) == 0) {
    if (Status writable = checkWritable(*target, st, path); !writable) return std::unexpected(writable.error());
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
      if (beforeReplace && !TRY(beforeReplace())) return false;
      TRY(rewriteKeepingLinks(*target, st, bytes));
      return true;
    }
    mode = st.st_mode & 07777;
    keepMode = &mode;
  } else if (errno != ENOENT) {
    return std::unexpected(fileError("stat", path, errno));
  }

  auto made = writeTempBesideIf(*target, bytes, keepMode, beforeReplace);
  if (!made) return std::unexpected(made.error());
  if (!*made) return false;
  const std::string* temp = &**made;
  int rc = -1;
  if (!faulted(FileCall::rename, *temp)) rc = ::rename(temp->c_str(), target->c_str());
  if (rc < 0) {
    const int err = errno;
    discard(*temp);
    return std::unexpected(fileError("rename", *temp, *target, err));
  }
  TRY(syncDir(parentDir(*target)));
  return true;
}

Status requireWritable(const std::string& path) {
  struct stat st {};
  if (sysStat(path, &st) < 0) return std::unexpected(fileError("stat", path, errno));
  return checkWritable(path, st, path);
}

Status requireReplaceable(const std::string& path) {
  TRY(requireWritable(path));
  // The new bytes go to a file beside the one a link names, then over it.
  const std::string folder = parentDir(TRY(resolveLinks(path)));
  if (faulted(FileCall::stat, folder) || ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) < 0) {
    return std::unexpected(fileError("create a file in", folder, errno));
  }
  return {};
}

Status sweepLeftovers(const std::string& folder) {
  auto listing = listDir(folder);
  if (!listing) return std::unexpected(listing.error());
  if (!*listing) return {};
  Status first;
  for (const DirEntry& entry : **listing) {
    const auto name = parseLeftoverName(entry.name);
    if (!name || entry.isDir) continue;
    const std::string path = joinPath(folder, entry.name);
    struct stat st {};
    if (sysLstat(path, &st) < 0 || !S_ISREG(st.st_mode) || writerAlive(name->pid, st)) continue;
    Status swept;
    if (name->kind == LeftoverName::Kind::temporary) {
      if (sysUnlink(path) < 0 && errno != ENOENT) swept = std::unexpected(fileError("unlink", path, errno));
    } else {
      swept = recoverKeptCopy(folder, path, *name, **listing);
    }
    if (!swept && first) first = swept;
  }
  return first;
}

void removeEmptyFolder(const std::string& path) { ::rmdir(path.c_str()); }

bool fileNameFits(const std::string& folder, std::string_view name) {
  const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return name.size() <= static_cast<std::size_t>(most > 0 ? most : 255);
}

Status requireNewFilesIn(const std::string& folder) {
  // Tried, as the system alone knows: a file is made and removed at once.
  discard(TRY(writeTempBeside(joinPath(folder, "probe"), {}, nullptr)));
  return {};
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

Status removeFile(const std::string& path) {
  if (sysUnlink(path) < 0) return std::unexpected(fileError("unlink", path, errno));
  return syncDir(parentDir(path));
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

Result<std::optional<DirNames>> listDirNames(const std::string& path) {
  const int fd = sysOpen(path, O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<DirNames>{};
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

  DirNames names;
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
  names.sort();
  return std::optional<DirNames>(std::move(names));
}

}  // namespace tomeliq
