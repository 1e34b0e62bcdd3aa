#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "util/error.h"

namespace tomeliq {

// Which bytes of a file a reader saw. A write by anyone usually changes the modification time
// or the size, and a replacement (another file renamed over the name) the file id; but time
// stamps tick coarsely and file systems hand a freed id out again at once, so two writes of
// the same length can leave the same stamp. The hash of the bytes, where the one who made the
// version had them, tells those apart.
struct FileVersion {
  std::int64_t mtimeNs = 0;  // modification time, nanoseconds since 1970-01-01 UTC
  std::uint64_t size = 0;    // bytes
  std::uint64_t fileId = 0;  // inode on POSIX, the file index on Windows
  std::optional<std::uint64_t> hash;  // hashBytes of the file's bytes, when they were read or written

  // Time, size and file id agree: the same bytes unless a hash on both sides says otherwise.
  [[nodiscard]] bool sameStamp(const FileVersion& other) const noexcept {
    return mtimeNs == other.mtimeNs && size == other.size && fileId == other.fileId;
  }
  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// The version of the file at `path` as it stands now (a symbolic link is followed); nothing
// when no file holds the name; the file system's error otherwise ("stat <path>: <reason>").
[[nodiscard]] Result<std::optional<FileVersion>> fileVersionOf(const std::string& path);

}  // namespace tomeliq
