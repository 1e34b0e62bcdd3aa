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
//
// Kept in little memory: the record is placed at the start of a block of bytes with its
// texts right behind it (Parts folds a text into buffers a thread reuses, and place() writes
// the record and its texts where the index keeps them), so it holds only their sizes.
class FoldedReport {
 public:
  struct Stretch {
    std::uint32_t foldedBegin;
    std::uint32_t foldedLength;
    std::uint32_t originalBegin;  // into the originals
    std::uint32_t originalLength;
  };

  class Parts {
   public:
    // Folds valid UTF-8 `text`, replacing what the parts held; false, with the parts of no
    // use, at a byte that does not decode.
    [[nodiscard]] bool foldValid(std::string_view text);

    // The bytes place() writes; `at` must be aligned for a Stretch.
    [[nodiscard]] std::size_t placedBytes() const noexcept;
    const FoldedReport& place(std::byte* at) const;

   private:
    std::string folded_;
    std::vector<Stretch> stretches_;  // by foldedBegin
    std::string originals_;
  };

  FoldedReport(const FoldedReport&) = delete;
  FoldedReport& operator=(const FoldedReport&) = delete;

  [[nodiscard]] std::string_view folded() const noexcept {
    return {reinterpret_cast<const char*>(stretches() + stretchCount_), foldedSize_};
  }

  // The original text of the folded bytes [begin, end), which must start and end at
  // line boundaries (or the ends of the text).
  [[nodiscard]] std::string original(std::size_t begin, std::size_t end) const;

  // The bytes it takes with its texts, and the first byte after them.
  [[nodiscard]] std::size_t placedBytes() const noexcept;
  [[nodiscard]] const std::byte* end() const noexcept { return reinterpret_cast<const std::byte*>(this) + placedBytes(); }

 private:
  FoldedReport() = default;
  [[nodiscard]] const Stretch* stretches() const noexcept { return reinterpret_cast<const Stretch*>(this + 1); }
  [[nodiscard]] const char* originals() const noexcept { return folded().data() + foldedSize_; }

  std::uint32_t stretchCount_ = 0;
  std::uint32_t foldedSize_ = 0;
  std::uint32_t originalsSize_ = 0;
};

}  // namespace tomeliq
