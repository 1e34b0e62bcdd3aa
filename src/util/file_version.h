#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "util/error.h"

namespace tomeliq {

// Which bytes of a file a reader saw: a write by anyone changes the modification time or the
// size, and a replacement (another file renamed over the name) changes the file id. Two
// versions are the same file, unchanged, only when all three match.
struct FileVersion {
  std::int64_t mtimeNs = 0;  // modification time, nanoseconds since 1970-01-01 UTC
  std::uint64_t size = 0;    // bytes
  std::uint64_t fileId = 0;  // inode on POSIX, the file index on Windows

  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// The version of the file at `path` as it stands now (a symbolic link is followed); nothing
// when no file holds the name; the file system's error otherwise ("stat <path>: <reason>").
[[nodiscard]] Result<std::optional<FileVersion>> fileVersionOf(const std::string& path);

}  // namespace tomeliq
