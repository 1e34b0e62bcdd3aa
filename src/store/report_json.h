#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/report_records.h"
#include "util/json_pieces.h"

namespace tomeliq {

// JSON of the records: flat keys in field order, every key present, texts made valid UTF-8
// (bad bytes of a file name or content become U+FFFD).
// A version's 64-bit fields travel as decimal strings (the page's numbers are doubles):
// {"mtimeNs":"1767052800123456789","size":120,"fileId":"1835017"}; a record without one has null.
[[nodiscard]] nlohmann::ordered_json toJson(const FileVersion& version);
[[nodiscard]] nlohmann::ordered_json toJson(const ReportSummary& summary);
[[nodiscard]] nlohmann::ordered_json toJson(const ReportDocument& document);
// `monthlyReport` is null when absent; `dailyReports` is an array, empty when there are none.
[[nodiscard]] nlohmann::ordered_json toJson(const MonthGroup& group);
[[nodiscard]] nlohmann::ordered_json toJson(const std::vector<MonthGroup>& listing);
// {"year", "months": [{"year", "month", "key", "label", "hasMonthly", "days": [day, ...]}]}
[[nodiscard]] nlohmann::ordered_json toJson(const std::vector<YearOutline>& outline);

// The same JSON as compact text (the bytes dumpJson makes of toJson), written directly: a
// listing of many years is thousands of records, and a tree of them costs far more than the
// text.
[[nodiscard]] std::string toJsonText(const ReportSummary& summary);
[[nodiscard]] std::string toJsonText(const ReportDocument& document);
[[nodiscard]] std::string toJsonText(const MonthGroup& group);
// The document's text in pieces, the same bytes as toJsonText: a long content is written out
// only as the pieces are read (see json_pieces.h), so an answer never holds it twice.
[[nodiscard]] JsonPieces toJsonPieces(ReportDocument document);
[[nodiscard]] std::string toJsonText(const std::vector<MonthGroup>& listing);
[[nodiscard]] std::string toJsonText(const std::vector<YearOutline>& outline);

}  // namespace tomeliq
