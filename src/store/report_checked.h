#pragma once

#include <optional>
#include <string>

#include "store/report_records.h"

namespace tomeliq {

// The answer of a write based on a version of the file (the ...Checked operations of
// ReportStore): either written, or refused because the file is no longer that version.
struct CheckedWrite {
  bool conflict = false;
  // Written: the report as it stands now, its new version included (a save leaves the text
  // out: the caller has it). Conflict: the report and text on disk now, or nothing when no
  // file holds the report any more.
  std::optional<ReportDocument> record;
};

}  // namespace tomeliq
