/*
 * Opens the path just long enough to ask Windows for its write time, size and index, and joins the
 * split 32-bit halves into one FileVersion. A missing name gives nothing, other failures an error.
 * The hash stays unset, since no bytes are read.
 */
#include <windows.h>

#include <cerrno>

#include "util/file_fault.h"
#include "util/file_io.h"
#include "util/file_version.h"
#include "util/wide_text.h"

namespace tomeliq {

namespace {

// FILETIME counts 100 ns steps since 1601-01-01 UTC.
constexpr std::int64_t kFileTimeTo1970 = 116444736000000000LL;

std::int64_t unixNanoseconds(const FILETIME& t) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  // The offset comes off before the scaling, as ticks since 1601 times 100 would overflow 64
  // signed bits. One second past 1970 is 116444736010000000 ticks: 10000000 remain, giving
  // 1000000000 ns.
  return (ticks - kFileTimeTo1970) * 100;
}

}  // namespace

Result<std::optional<FileVersion>> fileVersionOf(const std::string& path) {
  if (const int err = fileFaultFor(FileCall::stat, path)) return std::unexpected(fileError("stat", path, err));
  // Attributes only, shared every way, so an editor holding the file open is not disturbed.
  const HANDLE h = CreateFileW(toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::optional<FileVersion>();
    return fail(ErrorKind::io, "stat " + path + ": " + windowsErrorText(code));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  // Saved before CloseHandle, which may change the thread's last error.
  const DWORD code = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (!ok) return fail(ErrorKind::io, "stat " + path + ": " + windowsErrorText(code));
  FileVersion v;
  v.mtimeNs = unixNanoseconds(info.ftLastWriteTime);
  v.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  v.fileId = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return v;
}

}  // namespace tomeliq
