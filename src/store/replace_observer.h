#pragma once

#include <string_view>

#include "util/error.h"

namespace tomeliq {

// Why the store replaces a report's content.
enum class ReplaceReason {
  edit,     // a save or an append of the user's text
  keepAll,  // the previous text must be kept whatever the pace: a restore, a conflict's losing side
};

// The report whose content is about to be replaced.
struct ReplacedReport {
  std::string_view dataDir;
  std::string_view reportKey;  // "daily:YYYY-MM-DD" or "monthly:YYYY-MM", the same across renames
  std::string_view relPath;    // "<year>/<file name>"
};

// Told by the store, under its lock, just before a report's file is replaced, so that the
// previous content can be kept. It must never fail or block the write: whatever goes wrong
// stays inside the observer.
class ReplaceObserver {
 public:
  virtual ~ReplaceObserver() = default;
  virtual void beforeReplace(const ReplacedReport& report, std::string_view previous, std::string_view next,
                             ReplaceReason reason) noexcept = 0;
  // A text of the report that no write will hold (the losing side of a conflict): keep it now.
  virtual void keepText(const ReplacedReport& report, std::string_view text) noexcept = 0;
  // The report's text just before its file is removed: kept for good (the empty text too) by
  // the time this returns, or the error that says why not, and the file must then stay.
  [[nodiscard]] virtual Status keepBeforeRemoval(const ReplacedReport& report, std::string_view text) = 0;
};

}  // namespace tomeliq
