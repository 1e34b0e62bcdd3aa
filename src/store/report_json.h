#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "store/report_records.h"

namespace tomeliq {

// JSON of the records: flat keys in field order, every key present, texts made valid UTF-8
// (bad bytes of a file name or content become U+FFFD).
[[nodiscard]] nlohmann::ordered_json toJson(const ReportSummary& summary);
[[nodiscard]] nlohmann::ordered_json toJson(const ReportDocument& document);
// `monthlyReport` is null when absent; `dailyReports` is an array, empty when there are none.
[[nodiscard]] nlohmann::ordered_json toJson(const MonthGroup& group);
[[nodiscard]] nlohmann::ordered_json toJson(const std::vector<MonthGroup>& listing);

}  // namespace tomeliq
