#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tomeliq {

// One snapshot of the open report, as the page lists it.
struct SnapshotSummary {
  std::int64_t id = 0;
  std::int64_t takenAt = 0;  // milliseconds since the epoch
  std::int64_t size = 0;     // bytes
  std::int64_t linesAdded = 0;    // from the snapshot to the report's text now
  std::int64_t linesRemoved = 0;
  std::string relPath;       // the report's file when the snapshot was taken
};

// A snapshot with its text.
struct SnapshotDocument {
  std::int64_t id = 0;
  std::int64_t takenAt = 0;
  std::int64_t size = 0;
  std::string relPath;
  std::string content;
};

// A report of the data folder that has snapshots but no file any more, by its latest snapshot.
struct DeletedReport {
  std::int64_t snapshotId = 0;
  std::string type;     // "daily" or "monthly"
  std::string dateKey;  // YYYY-MM-DD or YYYY-MM
  std::string relPath;
  std::int64_t takenAt = 0;
  std::int64_t size = 0;
};

// A copy kept beside a report when a conflict was settled against its text
// ("<digits>.conflict-<stamp>…", conflictCopyName).
struct ConflictCopy {
  std::string fileName;
  std::string fullPath;
  std::int64_t size = 0;        // bytes
  std::int64_t modifiedAt = 0;  // milliseconds since the epoch
};

[[nodiscard]] nlohmann::ordered_json toJson(const SnapshotSummary& s);
[[nodiscard]] nlohmann::ordered_json toJson(const std::vector<SnapshotSummary>& list);
[[nodiscard]] nlohmann::ordered_json toJson(const SnapshotDocument& s);
[[nodiscard]] nlohmann::ordered_json toJson(const DeletedReport& r);
[[nodiscard]] nlohmann::ordered_json toJson(const std::vector<DeletedReport>& list);
[[nodiscard]] nlohmann::ordered_json toJson(const ConflictCopy& c);
[[nodiscard]] nlohmann::ordered_json toJson(const std::vector<ConflictCopy>& list);

}  // namespace tomeliq
