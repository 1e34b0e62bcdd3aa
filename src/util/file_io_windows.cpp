#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/bytes_hash.h"
#include "util/file_fault.h"
#include "util/file_io.h"
#include "util/leftover_names.h"
#include "util/paths.h"
#include "util/torn_rewrite.h"
#include "util/wide_text.h"

namespace tomeliq {

namespace {

// What a failed call leaves behind: the system's error code, or an injected errno value
// when the fault seam made the call fail.
struct Failure {
  DWORD code = 0;
  int errnum = 0;
};

// The kind a failure means: the seam's errno as fileError reads it, or the system's code.
ErrorKind failureKind(const Failure& failure) {
  if (failure.errnum != 0) return errnoKind(failure.errnum);
  switch (failure.code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ErrorKind::notFound;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return ErrorKind::nameTaken;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return ErrorKind::readOnly;
    default: return ErrorKind::io;
  }
}

Error failureError(std::string_view operation, std::string_view path, const Failure& failure) {
  if (failure.errnum != 0) return fileError(operation, path, failure.errnum);
  std::string text;
  text.append(operation).append(" ").append(path).append(": ").append(windowsErrorText(failure.code));
  return Error{std::move(text), failureKind(failure)};
}

Error failureError(std::string_view operation, std::string_view from, std::string_view to, const Failure& failure) {
  std::string paths;
  paths.append(from).append(" ").append(to);
  return failureError(operation, paths, failure);
}

Failure lastFailure() { return Failure{GetLastError(), 0}; }

// Each system call asks the fault seam first; an injected fault looks like a real failure.
bool faulted(FileCall call, std::string_view path, Failure& failure) {
  if (const int err = fileFaultFor(call, path)) {
    failure = Failure{0, err};
    return true;
  }
  return false;
}

bool isMissing(const Failure& failure) { return failureKind(failure) == ErrorKind::notFound; }

bool isTaken(const Failure& failure) { return failureKind(failure) == ErrorKind::nameTaken; }

// Virus scanners, the search indexer and sync clients open a file for a moment without sharing
// it fully; an open, a replace or a move meanwhile is refused. Such a refusal is tried again,
// with growing pauses, for about two seconds before it counts.
constexpr DWORD kBusyWaitMs = 2000;
constexpr DWORD kFirstBusyPauseMs = 10;
constexpr DWORD kLongestBusyPauseMs = 400;

enum class BusyWhen { sharingViolation, sharingViolationOrDenied };

bool isBusy(const Failure& failure, BusyWhen when) {
  if (failure.errnum != 0) return false;  // an injected fault is final
  if (failure.code == ERROR_SHARING_VIOLATION || failure.code == ERROR_LOCK_VIOLATION) return true;
  // A move onto or of a file held open without delete sharing is refused as access denied.
  return when == BusyWhen::sharingViolationOrDenied && failure.code == ERROR_ACCESS_DENIED;
}

// Runs `attempt` (true on success, else it sets `failure`) until it succeeds, fails otherwise
// than busy, or the wait is over.
template <typename Attempt>
bool retryWhileBusy(BusyWhen when, Failure& failure, Attempt attempt) {
  DWORD pause = kFirstBusyPauseMs;
  for (DWORD waited = 0;; waited += pause, pause = std::min(pause * 2, kLongestBusyPauseMs)) {
    if (attempt()) return true;
    if (!isBusy(failure, when) || waited >= kBusyWaitMs) return false;
    Sleep(pause);
  }
}

HANDLE sysOpen(const std::string& path, DWORD access, DWORD creation, Failure& failure,
               DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  if (faulted(FileCall::open, path, failure)) return INVALID_HANDLE_VALUE;
  const std::wstring wide = toWide(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  retryWhileBusy(BusyWhen::sharingViolation, failure, [&] {
    h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, creation,
                    attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) failure = lastFailure();
    return h != INVALID_HANDLE_VALUE;
  });
  return h;
}

// MoveFileExW, tried again while another program holds either file.
bool sysMove(const std::string& from, const std::string& to, DWORD flags, Failure& failure) {
  if (faulted(FileCall::rename, from, failure)) return false;
  const std::wstring wideFrom = toWide(from);
  const std::wstring wideTo = toWide(to);
  return retryWhileBusy(BusyWhen::sharingViolationOrDenied, failure, [&] {
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), flags)) return true;
    failure = lastFailure();
    return false;
  });
}

bool sysClose(HANDLE h, const std::string& path, Failure& failure) {
  if (faulted(FileCall::close, path, failure)) {
    CloseHandle(h);
    return false;
  }
  if (!CloseHandle(h)) {
    failure = lastFailure();
    return false;
  }
  return true;
}

// The attributes of `path`, or INVALID_FILE_ATTRIBUTES with the failure.
DWORD sysAttributes(const std::string& path, Failure& failure) {
  if (faulted(FileCall::stat, path, failure)) return INVALID_FILE_ATTRIBUTES;
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) failure = lastFailure();
  return attributes;
}

// Removes a file we made ourselves after a failure; the original error is the one to report.
void discard(const std::string& path) { DeleteFileW(toWide(path).c_str()); }

bool writeAll(HANDLE h, std::string_view bytes, const std::string& path, Failure& failure) {
  while (!bytes.empty()) {
    if (faulted(FileCall::write, path, failure)) return false;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) {
      failure = lastFailure();
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

std::atomic<unsigned long> nameCounter{0};

std::string tempPathBeside(const std::string& target) {
  // Short and independent of the target's name; the leading dot keeps it out of every lookup.
  return joinPath(parentDir(target), temporaryName(GetCurrentProcessId(), ++nameCounter));
}

// Makes a new hidden file at `temp` holding `bytes`, flushed and closed. Errors name `temp`,
// the file the system refused. Nothing stays behind on failure.
Status writeNewFile(const std::string& temp, std::string_view bytes, Failure& failure) {
  HANDLE h = sysOpen(temp, GENERIC_WRITE, CREATE_NEW, failure, FILE_ATTRIBUTE_HIDDEN);
  if (h == INVALID_HANDLE_VALUE) {
    // A folder that takes no new file is the one to name, not our temporary file in it.
    if (failure.code == ERROR_ACCESS_DENIED || failure.code == ERROR_WRITE_PROTECT) {
      return std::unexpected(failureError("create a file in", parentDir(temp), failure));
    }
    return std::unexpected(failureError("open", temp, failure));
  }
  auto failWith = [&](const char* operation) -> std::unexpected<Error> {
    CloseHandle(h);
    discard(temp);
    return std::unexpected(failureError(operation, temp, failure));
  };
  if (!writeAll(h, bytes, temp, failure)) return failWith("write");
  if (faulted(FileCall::sync, temp, failure)) return failWith("flush");
  if (!FlushFileBuffers(h)) {
    failure = lastFailure();
    return failWith("flush");
  }
  if (!sysClose(h, temp, failure)) {
    discard(temp);
    return std::unexpected(failureError("close", temp, failure));
  }
  return {};
}

// A flushed and closed new file beside `target` holding `bytes`; its path, or the error.
// It stays hidden until it takes the target's name.
Result<std::string> writeTempBeside(const std::string& target, std::string_view bytes) {
  for (int attempt = 0;; ++attempt) {
    std::string temp = tempPathBeside(target);
    Failure failure;
    Status made = writeNewFile(temp, bytes, failure);
    if (made) return temp;
    // Taken: a leftover of a crashed process holds the name; take the next one.
    if (!isTaken(failure) || attempt == 99) return std::unexpected(made.error());
  }
}

// Gives the temporary file the attributes the report is to have once renamed (a move keeps
// the moved file's own); false with the failure.
bool setAttributes(const std::string& path, DWORD attributes, Failure& failure) {
  if (faulted(FileCall::chmod, path, failure)) return false;
  // Only these can be set; the read-only attribute never reaches here (checkWritable).
  attributes &= FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                FILE_ATTRIBUTE_SYSTEM;
  if (SetFileAttributesW(toWide(path).c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes)) return true;
  failure = lastFailure();
  return false;
}

// MoveFileExW that never replaces; false with the failure (taken when the name is held).
bool moveWithoutReplacing(const std::string& from, const std::string& to, Failure& failure) {
  return sysMove(from, to, MOVEFILE_WRITE_THROUGH, failure);
}

// True when both paths name one and the same file, as "a.txt" and "A.txt" do on a file
// system that ignores letter case.
bool sameFile(const std::string& a, const std::string& b) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE h = CreateFileW(toWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  return identity(a, ia) && identity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// The name of the entry at `path` as the folder spells it; empty when there is none.
std::string nameOnDisk(const std::string& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE h = FindFirstFileW(toWide(path).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return {};
  FindClose(h);
  return toUtf8(found.cFileName);
}

// Renames one file to a spelling of its own name: first to a temporary name beside it, then
// to the new spelling; on failure the file goes back to where it was.
Result<Placement> moveByWayOfATemporaryName(const std::string& from, const std::string& to) {
  const std::string temp = tempPathBeside(to);
  Failure failure;
  if (!moveWithoutReplacing(from, temp, failure)) return std::unexpected(failureError("rename", from, to, failure));
  if (!moveWithoutReplacing(temp, to, failure)) {
    MoveFileExW(toWide(temp).c_str(), toWide(from).c_str(), MOVEFILE_WRITE_THROUGH);
    if (isTaken(failure)) return Placement::nameTaken;
    return std::unexpected(failureError("rename", from, to, failure));
  }
  return Placement::placed;
}

// What identifies the existing file at `path` and how many names it has.
struct FileIdentity {
  std::uint64_t number = 0;
  DWORD volume = 0;
  DWORD links = 0;
};

bool identityOf(const std::string& path, FileIdentity& out, Failure& failure) {
  if (faulted(FileCall::stat, path, failure)) return false;
  const HANDLE h = CreateFileW(toWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    failure = lastFailure();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  if (!ok) failure = lastFailure();
  CloseHandle(h);
  if (!ok) return false;
  out.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.volume = info.dwVolumeSerialNumber;
  out.links = info.nNumberOfLinks;
  return true;
}

// The path of the file a symbolic link (or a chain of them) finally names.
Result<std::string> resolveLinks(const std::string& path, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  const HANDLE h = CreateFileW(toWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(failureError("open", path, lastFailure()));
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (n == 0) {
      const Failure failure = lastFailure();
      CloseHandle(h);
      return std::unexpected(failureError("open", path, failure));
    }
    if (n < final.size()) {
      final.resize(n);
      break;
    }
    final.resize(n + 1);
  }
  CloseHandle(h);
  std::string resolved = toUtf8(final);
  if (resolved.starts_with("\\\\?\\UNC\\")) {
    resolved = "\\\\" + resolved.substr(8);
  } else if (resolved.starts_with("\\\\?\\")) {
    resolved = resolved.substr(4);
  }
  return resolved;
}

// The file system's answer to writing the existing file; the read-only attribute is the
// user's mark, refused as the system refuses an open for writing.
Status checkWritable(const std::string& target, DWORD attributes, const std::string& shownPath) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    return std::unexpected(failureError("open", shownPath, Failure{ERROR_ACCESS_DENIED, 0}));
  }
  Failure failure;
  const HANDLE h = sysOpen(target, GENERIC_WRITE, OPEN_EXISTING, failure);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(failureError("open", shownPath, failure));
  CloseHandle(h);  // opened only to ask; nothing was written
  return {};
}

// Rewrites the file at `path` in place, the same file under every one of its names.
Status overwriteInPlace(const std::string& path, std::string_view bytes) {
  Failure failure;
  const HANDLE h = sysOpen(path, GENERIC_WRITE, OPEN_EXISTING, failure);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(failureError("open", path, failure));
  auto failWith = [&](const char* operation) -> std::unexpected<Error> {
    CloseHandle(h);
    return std::unexpected(failureError(operation, path, failure));
  };
  if (!writeAll(h, bytes, path, failure)) return failWith("write");
  if (faulted(FileCall::write, path, failure)) return failWith("truncate");
  if (!SetEndOfFile(h)) {
    failure = lastFailure();
    return failWith("truncate");
  }
  if (faulted(FileCall::sync, path, failure)) return failWith("flush");
  if (!FlushFileBuffers(h)) {
    failure = lastFailure();
    return failWith("flush");
  }
  if (!sysClose(h, path, failure)) return std::unexpected(failureError("close", path, failure));
  return {};
}

// As on POSIX: a hard-linked file is rewritten in place behind a whole, flushed copy of its
// old bytes and the new ones, named after the file's number, the new bytes' hash and where
// the old bytes end, for the sweep.
Status rewriteKeepingLinks(const std::string& target, const FileIdentity& id, std::string_view bytes) {
  auto old = readFile(target);
  if (!old) return std::unexpected(old.error());
  const std::string keep = joinPath(
      parentDir(target), keptCopyName(GetCurrentProcessId(), ++nameCounter, id.number, stableHashBytes(bytes), old->size()));
  std::string both;
  both.reserve(old->size() + bytes.size());
  both.append(*old).append(bytes);
  auto temp = writeTempBeside(target, both);
  if (!temp) return std::unexpected(temp.error());
  Failure failure;
  if (!moveWithoutReplacing(*temp, keep, failure)) {
    discard(*temp);
    return std::unexpected(failureError("rename", *temp, keep, failure));
  }
  if (Status rewritten = overwriteInPlace(target, bytes); !rewritten) {
    if (overwriteInPlace(target, *old)) discard(keep);
    return rewritten;
  }
  discard(keep);
  return {};
}

// When this process started; a leftover with our number but older is an earlier process's.
ULONGLONG processStart() {
  static const ULONGLONG start = [] {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return ULONGLONG{0};
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  }();
  return start;
}

bool writerAlive(std::uint64_t pid, const WIN32_FILE_ATTRIBUTE_DATA& data) {
  if (pid == GetCurrentProcessId()) {
    const ULONGLONG written =
        (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return written >= processStart();
  }
  if (pid == 0 || pid > 0xffffffffull) return false;
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // someone else's, running
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

Status recoverKeptCopy(const std::string& folder, const std::string& keepPath, const LeftoverName& name,
                       const std::vector<DirEntry>& entries) {
  Failure failure;
  FileIdentity keepId;
  if (!identityOf(keepPath, keepId, failure)) return std::unexpected(failureError("stat", keepPath, failure));
  for (const DirEntry& entry : entries) {
    if (entry.isDir || entry.name.starts_with(".tomeliq-")) continue;
    const std::string path = joinPath(folder, entry.name);
    FileIdentity id;
    if (!identityOf(path, id, failure) || id.number != name.fileNumber || id.volume != keepId.volume) continue;
    auto now = readFile(path);
    if (!now) return std::unexpected(now.error());
    auto kept = readFile(keepPath);
    if (!kept) return std::unexpected(kept.error());
    TRY(finishKeptRewrite(folder, entry.name, *now, *kept, name,
                          [&](std::string_view old) { return overwriteInPlace(path, old); }));
    if (!DeleteFileW(toWide(keepPath).c_str())) return std::unexpected(failureError("delete", keepPath, lastFailure()));
    return {};
  }
  return {};  // the file is gone or was replaced: the copy stays, the only trace of its text
}

}  // namespace

Error fileError(std::string_view operation, std::string_view path, int errnum) {
  char reason[256];
  if (strerror_s(reason, sizeof reason, errnum) != 0) std::snprintf(reason, sizeof reason, "error %d", errnum);
  std::string text;
  text.append(operation).append(" ").append(path).append(": ").append(reason);
  return Error{std::move(text), errnoKind(errnum)};
}

Status readFileInPieces(const std::string& path, const std::function<bool(std::string_view)>& take,
                        const std::function<void(std::uint64_t)>& sized) {
  Failure failure;
  const HANDLE h = sysOpen(path, GENERIC_READ, OPEN_EXISTING, failure);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(failureError("open", path, failure));
  if (LARGE_INTEGER size{}; sized && GetFileSizeEx(h, &size)) sized(static_cast<std::uint64_t>(size.QuadPart));
  char buffer[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (faulted(FileCall::read, path, failure) || !ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
      if (failure.errnum == 0) failure = lastFailure();
      CloseHandle(h);
      return std::unexpected(failureError("read", path, failure));
    }
    if (n == 0 || !take(std::string_view(buffer, n))) break;
  }
  CloseHandle(h);  // read-only: nothing a close failure could lose
  return {};
}

Status readFileInto(const std::string& path, std::string& content) {
  content.clear();
  // Sized once from the open file's length, rather than grown (and copied) piece by piece.
  return readFileInPieces(
      path,
      [&](std::string_view piece) {
        content.append(piece);
        return true;
      },
      [&](std::uint64_t size) { content.reserve(size); });
}

Status writeFileAtomic(const std::string& path, std::string_view bytes) {
  TRY(writeFileAtomicIf(path, bytes, {}));
  return {};
}

Result<bool> writeFileAtomicIf(const std::string& path, std::string_view bytes, const BeforeReplace& beforeReplace) {
  Failure failure;
  DWORD attributes = sysAttributes(path, failure);
  std::string target = path;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!isMissing(failure)) return std::unexpected(failureError("stat", path, failure));
    attributes = 0;
  } else {
    auto resolved = resolveLinks(path, attributes);
    if (!resolved) return std::unexpected(resolved.error());
    target = std::move(*resolved);
    if (target != path) {
      attributes = sysAttributes(target, failure);
      if (attributes == INVALID_FILE_ATTRIBUTES) return std::unexpected(failureError("stat", path, failure));
    }
    if (Status writable = checkWritable(target, attributes, path); !writable) return std::unexpected(writable.error());
    FileIdentity id;
    if (!identityOf(target, id, failure)) return std::unexpected(failureError("stat", path, failure));
    if (id.links > 1) {
      if (beforeReplace && !TRY(beforeReplace())) return false;
      TRY(rewriteKeepingLinks(target, id, bytes));
      return true;
    }
  }
  auto temp = writeTempBeside(target, bytes);
  if (!temp) return std::unexpected(temp.error());
  // Windows has no flush to start early: the question comes after it.
  if (beforeReplace) {
    auto go = beforeReplace();
    if (!go || !*go) {
      discard(*temp);
      return go;
    }
  }
  // The report keeps its own attributes; the temporary file's "hidden" goes with its name.
  if (!setAttributes(*temp, attributes, failure)) {
    discard(*temp);
    return std::unexpected(failureError("chmod", *temp, failure));
  }
  // The rename itself is flushed before MoveFileExW returns.
  if (!sysMove(*temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, failure)) {
    discard(*temp);
    return std::unexpected(failureError("rename", *temp, target, failure));
  }
  return true;
}

// Windows lets a folder's read-only attribute pass and keeps its refusals in access lists,
// which the write itself meets: the file's own refusal is what can be told beforehand.
Status requireReplaceable(const std::string& path) { return requireWritable(path); }

Status requireWritable(const std::string& path) {
  Failure failure;
  const DWORD attributes = sysAttributes(path, failure);
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::unexpected(failureError("stat", path, failure));
  auto target = resolveLinks(path, attributes);
  if (!target) return std::unexpected(target.error());
  if (*target == path) return checkWritable(path, attributes, path);
  const DWORD targetAttributes = sysAttributes(*target, failure);
  if (targetAttributes == INVALID_FILE_ATTRIBUTES) return std::unexpected(failureError("stat", path, failure));
  return checkWritable(*target, targetAttributes, path);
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
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(toWide(path).c_str(), GetFileExInfoStandard, &data)) continue;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (writerAlive(name->pid, data)) continue;
    Status swept;
    if (name->kind == LeftoverName::Kind::temporary) {
      Failure failure;
      if (faulted(FileCall::unlink, path, failure) || !DeleteFileW(toWide(path).c_str())) {
        if (failure.errnum == 0) failure = lastFailure();
        if (!isMissing(failure)) swept = std::unexpected(failureError("delete", path, failure));
      }
    } else {
      swept = recoverKeptCopy(folder, path, *name, **listing);
    }
    if (!swept && first) first = swept;
  }
  return first;
}

void removeEmptyFolder(const std::string& path) { RemoveDirectoryW(toWide(path).c_str()); }

bool fileNameFits(const std::string&, std::string_view name) { return toWide(name).size() <= 255; }

Status requireNewFilesIn(const std::string& folder) {
  // Tried, as the system alone knows: a file is made and removed at once.
  discard(TRY(writeTempBeside(joinPath(folder, "probe"), {})));
  return {};
}

Result<Placement> createFileExclusive(const std::string& path, std::string_view bytes) {
  auto temp = writeTempBeside(path, bytes);
  if (!temp) return std::unexpected(temp.error());
  Failure failure;
  if (!setAttributes(*temp, 0, failure)) {
    discard(*temp);
    return std::unexpected(failureError("chmod", *temp, failure));
  }
  if (!moveWithoutReplacing(*temp, path, failure)) {
    discard(*temp);
    if (isTaken(failure)) return Placement::nameTaken;
    return std::unexpected(failureError("rename", *temp, path, failure));
  }
  return Placement::placed;
}

Result<Placement> moveNoReplace(const std::string& from, const std::string& to) {
  Failure failure;
  if (moveWithoutReplacing(from, to, failure)) {
    // A change of letter case alone that the file system took as a move onto itself
    // leaves the old spelling.
    const std::string spelled = nameOnDisk(to);
    if (spelled.empty() || spelled == baseName(to)) return Placement::placed;
    return moveByWayOfATemporaryName(to, to);
  }
  if (!isTaken(failure)) return std::unexpected(failureError("rename", from, to, failure));
  // A change of letter case alone finds its own file at the new name: not a taken name.
  if (failure.errnum != 0 || !sameFile(from, to)) return Placement::nameTaken;
  return moveByWayOfATemporaryName(from, to);
}

Status removeFile(const std::string& path) {
  Failure failure;
  if (faulted(FileCall::unlink, path, failure)) return std::unexpected(failureError("delete", path, failure));
  if (!DeleteFileW(toWide(path).c_str())) return std::unexpected(failureError("delete", path, lastFailure()));
  return {};
}

Status makeDirs(const std::string& path) {
  const std::string clean = cleanPath(path);
  Failure failure;
  const DWORD attributes = sysAttributes(clean, failure);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    return std::unexpected(failureError("mkdir", clean, Failure{ERROR_ALREADY_EXISTS, 0}));
  }
  if (!isMissing(failure)) return std::unexpected(failureError("stat", clean, failure));

  const std::string parent = parentDir(clean);
  if (parent != clean) {
    if (auto made = makeDirs(parent); !made) return made;
  }
  if (faulted(FileCall::mkdir, clean, failure)) return std::unexpected(failureError("mkdir", clean, failure));
  if (!CreateDirectoryW(toWide(clean).c_str(), nullptr)) {
    failure = lastFailure();
    // Another thread or process may have made it meanwhile.
    if (isTaken(failure)) {
      const DWORD now = GetFileAttributesW(toWide(clean).c_str());
      if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return {};
    }
    return std::unexpected(failureError("mkdir", clean, failure));
  }
  return {};
}

Result<std::optional<DirNames>> listDirNames(const std::string& path) {
  Failure failure;
  if (faulted(FileCall::open, path, failure)) return std::unexpected(failureError("open", path, failure));
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = toWide(joinPath(path, "*"));
  const HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    failure = lastFailure();
    if (isMissing(failure) || failure.code == ERROR_DIRECTORY) {
      // Missing is "nothing"; a file standing where the folder should be is an error.
      const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return std::optional<DirNames>{};
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) failure = Failure{ERROR_DIRECTORY, 0};
    }
    return std::unexpected(failureError("open", path, failure));
  }

  DirNames names;
  for (;;) {
    const wchar_t* name = found.cFileName;
    if (!(name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0')))) {
      names.add(toUtf8(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    }
    if (faulted(FileCall::read, path, failure)) {
      FindClose(h);
      return std::unexpected(failureError("readdir", path, failure));
    }
    if (!FindNextFileW(h, &found)) {
      failure = lastFailure();
      FindClose(h);
      if (failure.code == ERROR_NO_MORE_FILES) break;
      return std::unexpected(failureError("readdir", path, failure));
    }
  }
  names.sort();
  return std::optional<DirNames>(std::move(names));
}

}  // namespace tomeliq
