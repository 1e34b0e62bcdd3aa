#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/report_records.h"

namespace tomeliq {

// One matching line of a report. Offsets count UTF-16 code units, as the page's strings do.
struct SearchHit {
  ReportSummary report;
  std::int64_t line = 0;  // 1-based; 0 for a match in the report's title
  std::string text;       // the line as written, cut to about kExcerptLength around the first match
  std::vector<std::array<std::int64_t, 2>> matches;  // [start, end) into text, ascending
  std::int64_t column = 0;  // the first match's start in the whole line (or title)
  std::int64_t length = 0;  // and its length, for selecting it in the editor

  friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

// The answer of one search.
struct SearchResult {
  std::vector<SearchHit> hits;  // at most the limit asked for: latest report first, then by line
  std::int64_t total = 0;       // matching lines of every matching report
  std::int64_t reports = 0;     // matching reports

  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

[[nodiscard]] nlohmann::ordered_json toJson(const SearchHit& hit);
[[nodiscard]] nlohmann::ordered_json toJson(const SearchResult& result);

}  // namespace tomeliq
