#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tomeliq {

// What the cache compares to tell that a file changed since it was read: its modification
// time, size and identity on disk. A rewrite by rename changes the identity even when the
// time and size come out the same.
struct FileStamp {
  std::int64_t modifiedNs = 0;
  std::uint64_t size = 0;
  std::uint64_t identity = 0;  // inode; 0 where the system gives none cheaply

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file's stamp; nothing when it cannot be read (gone, no permission).
[[nodiscard]] std::optional<FileStamp> fileStampOf(const std::string& path);

// Whether a stamp taken `nowNs` (nanoseconds since 1970, the clock file times use) can be
// trusted to change with the next write: file systems keep times in coarse ticks, so a write
// in the same tick as the stamp may leave it as it was. A stamp that is not settled yet is
// taken again, and its file read again, next time.
[[nodiscard]] bool isSettled(const FileStamp& stamp, std::int64_t nowNs) noexcept;

// The current time for isSettled.
[[nodiscard]] std::int64_t fileClockNowNs() noexcept;

}  // namespace tomeliq
