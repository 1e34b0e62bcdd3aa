#include "search/folded_report.h"

#include <algorithm>

#include "search/text_fold.h"

namespace tomeliq {

namespace {

// Two stretches this close are kept as one: a stretch's own record costs more than the
// unchanged bytes between them.
constexpr std::size_t kMergeGap = sizeof(std::uint32_t) * 4;

}  // namespace

FoldedReport::FoldedReport(std::string_view text) {
  folded_.reserve(text.size());
  // The open stretch, in original and folded offsets; end == begin when none is open.
  std::size_t openOrigBegin = 0, openOrigEnd = 0, openFoldBegin = 0, openFoldEnd = 0;
  bool open = false;
  auto flush = [&] {
    if (!open) return;
    stretches_.push_back({static_cast<std::uint32_t>(openFoldBegin),
                          static_cast<std::uint32_t>(openFoldEnd - openFoldBegin),
                          static_cast<std::uint32_t>(originals_.size()),
                          static_cast<std::uint32_t>(openOrigEnd - openOrigBegin)});
    originals_.append(text.substr(openOrigBegin, openOrigEnd - openOrigBegin));
    open = false;
  };
  foldText(text, folded_, [&](std::size_t ob, std::size_t oe, std::size_t fb, std::size_t fe, bool same) {
    if (same) {
      // A line break ends the stretch: each line's original can be rebuilt alone.
      if (open && (text[ob] == '\n' || ob - openOrigEnd >= kMergeGap)) flush();
      return;
    }
    if (open) {
      // The unchanged bytes in between join the stretch (they hold no line break).
      openOrigEnd = oe;
      openFoldEnd = fe;
      return;
    }
    open = true;
    openOrigBegin = ob;
    openOrigEnd = oe;
    openFoldBegin = fb;
    openFoldEnd = fe;
  });
  flush();
  folded_.shrink_to_fit();
  stretches_.shrink_to_fit();
  originals_.shrink_to_fit();
}

std::string FoldedReport::original(std::size_t begin, std::size_t end) const {
  std::string out;
  out.reserve(end - begin);
  auto it = std::lower_bound(stretches_.begin(), stretches_.end(), begin,
                             [](const Stretch& s, std::size_t pos) { return s.foldedBegin < pos; });
  std::size_t pos = begin;
  for (; it != stretches_.end() && it->foldedBegin < end; ++it) {
    out.append(folded_, pos, it->foldedBegin - pos);
    out.append(originals_, it->originalBegin, it->originalLength);
    pos = it->foldedBegin + it->foldedLength;
  }
  if (pos < end) out.append(folded_, pos, end - pos);
  return out;
}

std::size_t FoldedReport::memoryBytes() const noexcept {
  return sizeof(*this) + folded_.capacity() + stretches_.capacity() * sizeof(Stretch) + originals_.capacity();
}

}  // namespace tomeliq
