#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "search/index_file.h"
#include "util/local_app_data.h"
#include "util/paths.h"
#include "util/wide_text.h"

namespace tomeliq {

namespace {

HANDLE handleOf(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

Error failed(std::string_view operation, std::string_view path) {
  return Error{std::string(operation) + " " + std::string(path) + ": " + windowsErrorText(GetLastError()), ErrorKind::io};
}

// A positioned call's offset: threads never share a file position.
OVERLAPPED offsetAt(std::uint64_t pos) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(pos);
  where.OffsetHigh = static_cast<DWORD>(pos >> 32);
  return where;
}

// At most this much in one call.
DWORD piece(std::size_t left) { return static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30)); }

// The folder and its parent; the user's profile keeps them to this user.
Status makeFolder(const std::string& folder) {
  for (const std::string& dir : {parentDir(folder), folder}) {
    if (!CreateDirectoryW(toWide(dir).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return std::unexpected(failed("mkdir", dir));
    }
  }
  return {};
}

}  // namespace

Result<std::shared_ptr<IndexFile>> IndexFile::create(const std::string& folder) {
  TRY(makeFolder(folder));
  // A name no other start takes; the system removes the file when it is closed, also when
  // the process ends without closing it.
  static std::atomic<unsigned> made{0};
  const std::string name = joinPath(folder, ".search-" + std::to_string(GetCurrentProcessId()) + "-" +
                                                std::to_string(GetTickCount64()) + "-" + std::to_string(made++));
  const HANDLE h = CreateFileW(toWide(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(failed("create a file in", folder));
  return std::shared_ptr<IndexFile>(new IndexFile(reinterpret_cast<std::intptr_t>(h)));
}

IndexFile::~IndexFile() { CloseHandle(handleOf(handle_)); }

Result<std::uint64_t> IndexFile::append(std::span<const std::byte> bytes) {
  const std::uint64_t start = end_.fetch_add(bytes.size(), std::memory_order_relaxed);
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED where = offsetAt(start + done);
    DWORD wrote = 0;
    if (!WriteFile(handleOf(handle_), bytes.data() + done, piece(bytes.size() - done), &wrote, &where) || wrote == 0) {
      return std::unexpected(failed("write", "the search's file"));
    }
    done += wrote;
  }
  return start;
}

bool IndexFile::read(std::uint64_t at, std::span<std::byte> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    OVERLAPPED where = offsetAt(at + done);
    DWORD got = 0;
    if (!ReadFile(handleOf(handle_), out.data() + done, piece(out.size() - done), &got, &where) || got == 0) return false;
    done += got;
  }
  return true;
}

Result<std::string> indexFileFolder() { return joinPath(TRY(localAppDataDir()), "Brivane", "Cache"); }

}  // namespace tomeliq

#endif  // _WIN32
