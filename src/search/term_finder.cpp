/*
 * Finds one stored term in a text, with memmem under glibc and a Horspool searcher elsewhere; both
 * answer offsets from the start of the whole text.
 */
#include "search/term_finder.h"

#include <cstring>
#include <utility>

namespace tomeliq {

// The searcher keeps iterators into term_, so term_ has to be initialised first and must not
// change or move afterwards.
TermFinder::TermFinder(std::string term) : term_(std::move(term)), searcher_(term_.begin(), term_.end()) {}

std::size_t TermFinder::find(std::string_view text, std::size_t from) const {
  if (from > text.size()) return std::string_view::npos;
#ifdef __GLIBC__
  // glibc's memmem is faster still on short needles.
  const void* at = ::memmem(text.data() + from, text.size() - from, term_.data(), term_.size());
  return at == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
#else
  const auto [begin, end] = searcher_(text.begin() + static_cast<std::ptrdiff_t>(from), text.end());
  // An empty term matches at `from`, so reaching text.end() is a miss only for a term with bytes.
  if (begin == text.end() && !term_.empty()) return std::string_view::npos;
  return static_cast<std::size_t>(begin - text.begin());
#endif
}

}  // namespace tomeliq
