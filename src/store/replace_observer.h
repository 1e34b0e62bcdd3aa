#pragma once

#include <cstddef>
#include <functional>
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

// The text a report's file held just before a replace, as the page shows it (a Shift_JIS file's
// decoded). A large file's is read from the disk only as far as the observer asks.
class PreviousText {
 public:
  virtual ~PreviousText() = default;
  // Its length in bytes.
  [[nodiscard]] virtual std::size_t size() const noexcept = 0;
  // Hands its bytes to `take` in order, piece by piece; false when they could not all be read.
  virtual bool eachPiece(const std::function<void(std::string_view)>& take) const = 0;
  // The whole text, held from now on by this object; empty when it cannot be read.
  [[nodiscard]] virtual std::string_view whole() const = 0;
};

// A previous text the caller holds.
class HeldText final : public PreviousText {
 public:
  explicit HeldText(std::string_view text) noexcept : text_(text) {}
  [[nodiscard]] std::size_t size() const noexcept override { return text_.size(); }
  bool eachPiece(const std::function<void(std::string_view)>& take) const override {
    take(text_);
    return true;
  }
  [[nodiscard]] std::string_view whole() const override { return text_; }

 private:
  std::string_view text_;
};

// Told by the store, under its lock, just before a report's file is replaced, so that the
// previous content can be kept. It must never fail or block the write: whatever goes wrong
// stays inside the observer.
class ReplaceObserver {
 public:
  virtual ~ReplaceObserver() = default;
  virtual void beforeReplace(const ReplacedReport& report, const PreviousText& previous, std::string_view next,
                             ReplaceReason reason) noexcept = 0;
  // A text of the report that no write will hold (the losing side of a conflict): keep it now.
  virtual void keepText(const ReplacedReport& report, std::string_view text) noexcept = 0;
  // The report's text just before its file is removed: kept for good (the empty text too) by
  // the time this returns, or the error that says why not, and the file must then stay.
  [[nodiscard]] virtual Status keepBeforeRemoval(const ReplacedReport& report, std::string_view text) = 0;
};

}  // namespace tomeliq
