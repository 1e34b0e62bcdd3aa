#include "store/report_json.h"

#include "util/json_text.h"

namespace tomeliq {

namespace {

void putSummary(nlohmann::ordered_json& out, const ReportSummary& s) {
  out["type"] = toValidUtf8(s.type);
  out["year"] = s.year;
  out["month"] = s.month;
  out["day"] = s.day;
  out["dateKey"] = s.dateKey;
  out["title"] = toValidUtf8(s.title);
  out["ext"] = s.ext;
  out["fileName"] = toValidUtf8(s.fileName);
  out["relPath"] = toValidUtf8(s.relPath);
  out["fullPath"] = toValidUtf8(s.fullPath);
}

}  // namespace

nlohmann::ordered_json toJson(const ReportSummary& summary) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  putSummary(out, summary);
  return out;
}

nlohmann::ordered_json toJson(const ReportDocument& document) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  putSummary(out, document);
  out["content"] = toValidUtf8(document.content);
  out["isCreated"] = document.isCreated;
  out["copiedFrom"] = document.copiedFrom;
  return out;
}

nlohmann::ordered_json toJson(const MonthGroup& group) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["year"] = group.year;
  out["month"] = group.month;
  out["key"] = group.key;
  out["label"] = group.label;
  out["hasMonthly"] = group.hasMonthly;
  out["monthlyReport"] = group.monthlyReport ? toJson(*group.monthlyReport) : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json daily = nlohmann::ordered_json::array();
  for (const ReportSummary& s : group.dailyReports) daily.push_back(toJson(s));
  out["dailyReports"] = std::move(daily);
  return out;
}

nlohmann::ordered_json toJson(const std::vector<MonthGroup>& listing) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const MonthGroup& g : listing) out.push_back(toJson(g));
  return out;
}

}  // namespace tomeliq
