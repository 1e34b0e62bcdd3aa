/*
 * Folds a whole text into a new string, ignoring the unit offsets foldText reports.
 */
#include "search/text_fold.h"

namespace tomeliq {

std::string foldedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  foldText(text, out, [](std::size_t, std::size_t, std::size_t, std::size_t, bool) {});
  return out;
}

}  // namespace tomeliq
