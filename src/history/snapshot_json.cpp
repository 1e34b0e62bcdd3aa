/*
 * Turns the history records into JSON for the page. The objects are ordered, so keys come out in
 * the order they are assigned. Paths, names and contents pass through toValidUtf8 because
 * nlohmann's dump throws by default on a string that is not UTF-8. Each list overload calls the
 * one for a single record and keeps the list's order.
 */
#include "history/snapshot_records.h"
#include "util/json_text.h"

namespace tomeliq {

nlohmann::ordered_json toJson(const SnapshotSummary& s) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = s.id;
  out["takenAt"] = s.takenAt;
  out["size"] = s.size;
  out["linesAdded"] = s.linesAdded;
  out["linesRemoved"] = s.linesRemoved;
  out["relPath"] = toValidUtf8(s.relPath);
  return out;
}

nlohmann::ordered_json toJson(const std::vector<SnapshotSummary>& list) {
  // Made an array up front, so that an empty list comes out as [] and not null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const SnapshotSummary& s : list) out.push_back(toJson(s));
  return out;
}

nlohmann::ordered_json toJson(const SnapshotDocument& s) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = s.id;
  out["takenAt"] = s.takenAt;
  // The size is the record's own, not measured from the content sent below.
  out["size"] = s.size;
  out["relPath"] = toValidUtf8(s.relPath);
  out["content"] = toValidUtf8(s.content);
  return out;
}

nlohmann::ordered_json toJson(const DeletedReport& r) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["snapshotId"] = r.snapshotId;
  // Passed on unchanged, as it holds one of two plain ASCII words.
  out["type"] = r.type;
  out["dateKey"] = toValidUtf8(r.dateKey);
  out["relPath"] = toValidUtf8(r.relPath);
  out["takenAt"] = r.takenAt;
  out["size"] = r.size;
  return out;
}

nlohmann::ordered_json toJson(const std::vector<DeletedReport>& list) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const DeletedReport& r : list) out.push_back(toJson(r));
  return out;
}

nlohmann::ordered_json toJson(const ConflictCopy& c) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["fileName"] = toValidUtf8(c.fileName);
  out["fullPath"] = toValidUtf8(c.fullPath);
  out["size"] = c.size;
  out["modifiedAt"] = c.modifiedAt;
  return out;
}

nlohmann::ordered_json toJson(const std::vector<ConflictCopy>& list) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const ConflictCopy& c : list) out.push_back(toJson(c));
  return out;
}

}  // namespace tomeliq
