#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// A report's text kept for searching: the folded text, searched as it is, and the few
// stretches where the original differs from it, so that a matching line can be shown as
// written without keeping a second copy of the whole text. Lines stay line for line:
// folding never adds or removes a line break, and no stretch crosses one.
class FoldedReport {
 public:
  FoldedReport() = default;
  // Folds `text`; a byte that does not decode folds, and is shown, as U+FFFD.
  explicit FoldedReport(std::string_view text);

  [[nodiscard]] const std::string& folded() const noexcept { return folded_; }

  // The original text of the folded bytes [begin, end), which must start and end at
  // line boundaries (or the ends of the text).
  [[nodiscard]] std::string original(std::size_t begin, std::size_t end) const;

  // Bytes held in memory, for the cache's accounting.
  [[nodiscard]] std::size_t memoryBytes() const noexcept;

 private:
  struct Stretch {
    std::uint32_t foldedBegin;
    std::uint32_t foldedLength;
    std::uint32_t originalBegin;  // into originals_
    std::uint32_t originalLength;
  };
  std::string folded_;
  std::vector<Stretch> stretches_;  // by foldedBegin
  std::string originals_;
};

}  // namespace tomeliq
