#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/report_records.h"

namespace tomeliq {

// Fills `s` for `fileName` in a year folder whose cleaned path and name the caller already
// has, so that a scan joins each folder's path once instead of once per file, and builds the
// summary where it is kept instead of moving it there. With `block`, the path goes there.
void fillSummary(ReportSummary& s, const std::string& yearPath, std::string_view yearName, std::string_view type,
                 std::int64_t year, std::int64_t month, std::int64_t day, std::string_view title, std::string_view ext,
                 std::string_view fileName, const PathBlock* block = nullptr);

}  // namespace tomeliq
