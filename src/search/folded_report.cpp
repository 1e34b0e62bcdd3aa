/*
 * Folds a report's text while recording where the folding changed it, and rebuilds the original
 * from that record. foldValid fills the buffers of Parts, place copies them into one block of
 * memory, and original later reads them back from there. The block holds the record, the
 * stretches, the folded text and the originals, in that order; the accessors find each part from
 * the sizes before it.
 */
#include "search/folded_report.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "search/text_fold.h"

namespace tomeliq {

namespace {

// Two stretches this close are kept as one: a stretch's own record costs more than the
// unchanged bytes between them.
constexpr std::size_t kMergeGap = sizeof(FoldedReport::Stretch);

}  // namespace

bool FoldedReport::Parts::foldValid(std::string_view text) {
  folded_.clear();
  stretches_.clear();
  originals_.clear();
  folded_.reserve(text.size());
  // The open stretch, in original and folded offsets.
  std::size_t openOrigBegin = 0, openOrigEnd = 0, openFoldBegin = 0, openFoldEnd = 0;
  bool open = false;
  auto flush = [&] {
    if (!open) return;
    // originalBegin is the size of originals_ before the append, so this push must come first.
    stretches_.push_back({static_cast<std::uint32_t>(openFoldBegin),
                          static_cast<std::uint32_t>(openFoldEnd - openFoldBegin),
                          static_cast<std::uint32_t>(originals_.size()),
                          static_cast<std::uint32_t>(openOrigEnd - openOrigBegin)});
    originals_.append(text.substr(openOrigBegin, openOrigEnd - openOrigBegin));
    open = false;
  };
  // Hears from foldValidText which byte ranges stayed the same and which changed. It holds
  // references to the open stretch's variables, so flush sees what it sets.
  struct Sink {
    decltype(flush)& flushOpen;
    bool& open;
    std::size_t &origBegin, &origEnd, &foldBegin, &foldEnd;
    std::string_view text;
    void same(std::size_t ob, std::size_t oe) {
      // A line break ends the stretch: each line's original can be rebuilt alone.
      if (open && (oe - origEnd >= kMergeGap || std::memchr(text.data() + ob, '\n', oe - ob) != nullptr)) flushOpen();
    }
    void changed(std::size_t ob, std::size_t oe, std::size_t fb, std::size_t fe) {
      // The unchanged bytes in between join the stretch (they hold no line break).
      if (!open) {
        open = true;
        origBegin = ob;
        foldBegin = fb;
      }
      // Only the ends move when a stretch is already open, which takes in the unchanged bytes
      // since the last change.
      origEnd = oe;
      foldEnd = fe;
    }
  } sink{flush, open, openOrigBegin, openOrigEnd, openFoldBegin, openFoldEnd, text};
  if (!foldValidText(text, folded_, sink)) return false;
  // A stretch still open at the end of the text has nothing after it to close it.
  flush();
  return true;
}

std::size_t FoldedReport::Parts::placedBytes() const noexcept {
  return sizeof(FoldedReport) + stretches_.size() * sizeof(Stretch) + folded_.size() + originals_.size();
}

// The caller provides placedBytes() bytes at `at` and must keep them for as long as the record is
// used.
const FoldedReport& FoldedReport::Parts::place(std::byte* at) const {
  auto* r = new (at) FoldedReport;
  r->stretchCount_ = static_cast<std::uint32_t>(stretches_.size());
  r->foldedSize_ = static_cast<std::uint32_t>(folded_.size());
  r->originalsSize_ = static_cast<std::uint32_t>(originals_.size());
  // The stretches come first because they need alignment, which the texts behind them do not.
  auto* stretches = reinterpret_cast<Stretch*>(r + 1);
  std::copy(stretches_.begin(), stretches_.end(), stretches);
  char* folded = reinterpret_cast<char*>(stretches + stretches_.size());
  std::memcpy(folded, folded_.data(), folded_.size());
  std::memcpy(folded + folded_.size(), originals_.data(), originals_.size());
  return *r;
}

std::string FoldedReport::original(std::size_t begin, std::size_t end) const {
  std::string out;
  out.reserve(end - begin);
  const std::string_view text = folded();
  const Stretch* const first = stretches();
  const Stretch* const last = first + stretchCount_;
  // Finds the first stretch at or after `begin`. One that starts earlier cannot reach past it,
  // since `begin` is a line start and no stretch crosses a line.
  const Stretch* it = std::lower_bound(first, last, begin,
                                       [](const Stretch& s, std::size_t pos) { return s.foldedBegin < pos; });
  std::size_t pos = begin;
  for (; it != last && it->foldedBegin < end; ++it) {
    // For [5, 20) with a stretch of 3 folded bytes at 10, this copies 5 to 10, then the stretch's
    // original, and goes on from 13.
    out.append(text.substr(pos, it->foldedBegin - pos));
    out.append(originals() + it->originalBegin, it->originalLength);
    pos = it->foldedBegin + it->foldedLength;
  }
  if (pos < end) out.append(text.substr(pos, end - pos));
  return out;
}

std::size_t FoldedReport::placedBytes() const noexcept {
  return sizeof(FoldedReport) + stretchCount_ * sizeof(Stretch) + foldedSize_ + originalsSize_;
}

}  // namespace tomeliq
