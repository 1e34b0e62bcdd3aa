#pragma once

#include <string>
#include <string_view>

#include "store/report_records.h"
#include "util/error.h"

namespace tomeliq {

// Builders of the results the store operations share.
[[nodiscard]] ReportDocument documentOf(ReportSummary summary, std::string content, bool isCreated,
                                        std::string copiedFrom);

// "同名のファイルが既に存在します: <file name>": a new or moved file would take a name another
// file holds.
[[nodiscard]] std::unexpected<Error> nameTakenError(std::string_view fileName);

}  // namespace tomeliq
