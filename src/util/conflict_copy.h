#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// The name of a copy of `fileName` kept beside it: ".conflict-<stamp>" (and "-<n>" from the
// second copy of one second on) goes in after the name's leading digits, so the copy keeps
// the report's extension, sorts beside it and matches no report's name:
// 1220-定例.txt gives 1220.conflict-20261220-101500-定例.txt, 12-月報.md gives
// 12.conflict-20261220-101500-月報.md. A name without leading digits gets it before its
// extension.
[[nodiscard]] std::string conflictCopyName(std::string_view fileName, std::string_view stamp, int n);

// What the names of the copies of a report begin with, given its name's leading digits
// (MMDD of a daily report, MM of a monthly one).
[[nodiscard]] std::string conflictCopyPrefix(std::string_view leadingDigits);

// Whether `name` is that of a report's copy: two or four digits, then the copy's mark.
[[nodiscard]] bool isReportConflictCopyName(std::string_view name);

// "YYYYMMDD-HHMMSS" of `now` in local time.
[[nodiscard]] std::string conflictStamp(std::chrono::system_clock::time_point now);

// Keeps `bytes` in a new file beside `folder`'s `fileName` under conflictCopyName, the first
// number free; never replaces a file. Gives the copy's full path.
[[nodiscard]] Result<std::string> keepConflictCopy(const std::string& folder, std::string_view fileName,
                                                   std::string_view bytes,
                                                   std::chrono::system_clock::time_point now);

}  // namespace tomeliq
