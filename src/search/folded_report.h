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
// A view of bytes kept elsewhere: Parts folds a text into buffers a thread reuses, and
// place() copies the result to where the index keeps it.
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
    [[nodiscard]] FoldedReport place(std::byte* at) const;

   private:
    std::string folded_;
    std::vector<Stretch> stretches_;  // by foldedBegin
    std::string originals_;
  };

  FoldedReport() = default;

  [[nodiscard]] std::string_view folded() const noexcept { return {folded_, foldedSize_}; }

  // The original text of the folded bytes [begin, end), which must start and end at
  // line boundaries (or the ends of the text).
  [[nodiscard]] std::string original(std::size_t begin, std::size_t end) const;

  // The bytes it views.
  [[nodiscard]] std::size_t viewedBytes() const noexcept;

 private:
  const Stretch* stretches_ = nullptr;
  const char* folded_ = nullptr;
  const char* originals_ = nullptr;
  std::uint32_t stretchCount_ = 0;
  std::uint32_t foldedSize_ = 0;
  std::uint32_t originalsSize_ = 0;
};

}  // namespace tomeliq
