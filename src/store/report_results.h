#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/report_records.h"
#include "util/error.h"

namespace tomeliq {

// Builders of the results the store operations share. The record gets the file's version as it
// stands now, unless it has one already; a file that cannot be looked at leaves it empty.
[[nodiscard]] ReportDocument documentOf(ReportSummary summary, std::string content, bool isCreated,
                                        std::string copiedFrom);

// The summary's version stamped the same way.
void stampVersion(ReportSummary& summary);
// A new version for a file this process has just written, with the hash of the bytes written.
void stampWrittenVersion(ReportSummary& summary, std::uint64_t bytesHash);

// The file's text with the version of exactly those bytes: a write that lands while it is read
// makes it read again. The text is decoded from the file's encoding (decodeFileText); a file
// in an unknown encoding, or one that could not be replaced (requireReplaceable), gives a
// read-only document.
[[nodiscard]] Result<ReportDocument> readDocument(ReportSummary summary);

// "同名のファイルが既に存在します: <file name>": a new or moved file would take a name another
// file holds.
[[nodiscard]] std::unexpected<Error> nameTakenError(std::string_view fileName);

// "保存先フォルダのレポートではありません: <path>": a path that names no report of the data folder.
[[nodiscard]] std::unexpected<Error> notAReportError(std::string_view fullPath);

// "不正な年月です: <YYYY-MM>": a month the store has no place for.
[[nodiscard]] std::unexpected<Error> invalidMonthError(std::int64_t year, std::int64_t month);

}  // namespace tomeliq
