#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "util/file_version.h"

namespace tomeliq {

// Whether a version read at `nowNs` (nanoseconds since 1970, the clock file times use) can
// be trusted to change with the next write: file systems keep times in coarse ticks, so a
// write in the same tick as the look may leave the version as it was. A version not settled
// yet is looked at, and its file read, again next time.
[[nodiscard]] bool isSettled(const FileVersion& version, std::int64_t nowNs) noexcept;

// The current time for isSettled.
[[nodiscard]] std::int64_t fileClockNowNs() noexcept;

// The version of the file at `path`; nothing when it is gone or cannot be looked at.
[[nodiscard]] std::optional<FileVersion> versionIfAny(const std::string& path);

}  // namespace tomeliq
