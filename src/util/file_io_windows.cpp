#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/file_fault.h"
#include "util/file_io.h"
#include "util/paths.h"
#include "util/wide_text.h"

namespace tomeliq {

namespace {

// What a failed call leaves behind: the system's error code, or an injected errno value
// when the fault seam made the call fail.
struct Failure {
  DWORD code = 0;
  int errnum = 0;
};

Error failureError(std::string_view operation, std::string_view path, const Failure& failure) {
  if (failure.errnum != 0) return fileError(operation, path, failure.errnum);
  std::string text;
  text.append(operation).append(" ").append(path).append(": ").append(windowsErrorText(failure.code));
  return Error{std::move(text)};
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

bool isMissing(const Failure& failure) {
  return failure.errnum == ENOENT || (failure.errnum == 0 && (failure.code == ERROR_FILE_NOT_FOUND ||
                                                               failure.code == ERROR_PATH_NOT_FOUND));
}

bool isTaken(const Failure& failure) {
  return failure.errnum == EEXIST ||
         (failure.errnum == 0 && (failure.code == ERROR_ALREADY_EXISTS || failure.code == ERROR_FILE_EXISTS));
}

HANDLE sysOpen(const std::string& path, DWORD access, DWORD creation, Failure& failure) {
  if (faulted(FileCall::open, path, failure)) return INVALID_HANDLE_VALUE;
  const HANDLE h = CreateFileW(toWide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) failure = lastFailure();
  return h;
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

std::string tempPathBeside(const std::string& target) {
  // Short and independent of the target's name; the leading dot keeps it out of every lookup.
  static std::atomic<unsigned long> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".tomeliq-%lu-%lu.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                counter.fetch_add(1) + 1);
  return joinPath(parentDir(target), name);
}

// A flushed and closed new file beside `target` holding `bytes`; its path, or the error
// (named after `target`, the file the user asked for). Nothing stays behind on failure.
Result<std::string> writeTempBeside(const std::string& target, std::string_view bytes) {
  std::string temp;
  Failure failure;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = tempPathBeside(target);
    h = sysOpen(temp, GENERIC_WRITE, CREATE_NEW, failure);
    if (h != INVALID_HANDLE_VALUE || !isTaken(failure)) break;  // a leftover of a crashed process
  }
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(failureError("open", target, failure));

  auto failWith = [&](const char* operation) -> std::unexpected<Error> {
    CloseHandle(h);
    discard(temp);
    return std::unexpected(failureError(operation, target, failure));
  };
  if (!writeAll(h, bytes, temp, failure)) return failWith("write");
  if (faulted(FileCall::sync, temp, failure)) return failWith("flush");
  if (!FlushFileBuffers(h)) {
    failure = lastFailure();
    return failWith("flush");
  }
  if (!sysClose(h, temp, failure)) {
    discard(temp);
    return std::unexpected(failureError("close", target, failure));
  }
  return temp;
}

// MoveFileExW that never replaces; false with the failure (taken when the name is held).
bool moveWithoutReplacing(const std::string& from, const std::string& to, Failure& failure) {
  if (faulted(FileCall::rename, from, failure)) return false;
  if (MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  failure = lastFailure();
  return false;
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

}  // namespace

Error fileError(std::string_view operation, std::string_view path, int errnum) {
  char reason[256];
  if (strerror_s(reason, sizeof reason, errnum) != 0) std::snprintf(reason, sizeof reason, "error %d", errnum);
  std::string text;
  text.append(operation).append(" ").append(path).append(": ").append(reason);
  return Error{std::move(text)};
}

Error fileError(std::string_view operation, std::string_view from, std::string_view to, int errnum) {
  std::string paths;
  paths.append(from).append(" ").append(to);
  return fileError(operation, paths, errnum);
}

Result<std::string> readFile(const std::string& path) {
  Failure failure;
  const HANDLE h = sysOpen(path, GENERIC_READ, OPEN_EXISTING, failure);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(failureError("open", path, failure));
  std::string content;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0) content.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (faulted(FileCall::read, path, failure) || !ReadFile(h, buffer, sizeof buffer, &n, nullptr)) {
      if (failure.errnum == 0) failure = lastFailure();
      CloseHandle(h);
      return std::unexpected(failureError("read", path, failure));
    }
    if (n == 0) break;
    content.append(buffer, n);
  }
  CloseHandle(h);  // read-only: nothing a close failure could lose
  return content;
}

Status writeFileAtomic(const std::string& path, std::string_view bytes) {
  Failure failure;
  if (sysAttributes(path, failure) == INVALID_FILE_ATTRIBUTES && !isMissing(failure)) {
    return std::unexpected(failureError("stat", path, failure));
  }
  auto temp = writeTempBeside(path, bytes);
  if (!temp) return std::unexpected(temp.error());
  // The rename itself is flushed before MoveFileExW returns.
  bool moved = false;
  if (!faulted(FileCall::rename, *temp, failure)) {
    moved = MoveFileExW(toWide(*temp).c_str(), toWide(path).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved) failure = lastFailure();
  }
  if (!moved) {
    discard(*temp);
    return std::unexpected(failureError("rename", *temp, path, failure));
  }
  return {};
}

Result<Placement> createFileExclusive(const std::string& path, std::string_view bytes) {
  auto temp = writeTempBeside(path, bytes);
  if (!temp) return std::unexpected(temp.error());
  Failure failure;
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

Result<std::optional<std::vector<DirEntry>>> listDir(const std::string& path) {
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
      if (attributes == INVALID_FILE_ATTRIBUTES) return std::optional<std::vector<DirEntry>>{};
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) failure = Failure{ERROR_DIRECTORY, 0};
    }
    return std::unexpected(failureError("open", path, failure));
  }

  std::vector<DirEntry> entries;
  for (;;) {
    const wchar_t* name = found.cFileName;
    if (!(name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0')))) {
      entries.push_back(DirEntry{toUtf8(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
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
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return std::optional<std::vector<DirEntry>>(std::move(entries));
}

}  // namespace tomeliq
