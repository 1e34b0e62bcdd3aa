/*
 * Turns a search result into JSON, each hit through its own overload, with keys in the order they
 * are assigned.
 */
#include "search/search_records.h"
#include "store/report_json.h"
#include "util/json_text.h"

namespace tomeliq {

nlohmann::ordered_json toJson(const SearchHit& hit) {
  nlohmann::ordered_json j;
  j["report"] = toJson(hit.report);
  j["line"] = hit.line;
  j["text"] = toValidUtf8(hit.text);
  // Made as an array up front so that no matches gives [] and not null; a match from 3 to 5
  // becomes [3,5].
  auto matches = nlohmann::ordered_json::array();
  for (const auto& m : hit.matches) matches.push_back({m[0], m[1]});
  j["matches"] = std::move(matches);
  j["column"] = hit.column;
  j["length"] = hit.length;
  return j;
}

nlohmann::ordered_json toJson(const SearchResult& result) {
  nlohmann::ordered_json j;
  auto hits = nlohmann::ordered_json::array();
  for (const SearchHit& hit : result.hits) hits.push_back(toJson(hit));
  j["hits"] = std::move(hits);
  j["total"] = result.total;
  j["reports"] = result.reports;
  return j;
}

}  // namespace tomeliq
