/*
 * Cuts a query into distinct folded terms in one pass over its code points, closing a term at each
 * white space and once more at the end.
 */
#include "search/search_query.h"

#include <algorithm>

#include "search/text_fold.h"
#include "util/json_text.h"
#include "util/unicode_space.h"
#include "util/utf8_decode.h"

namespace tomeliq {

Result<std::vector<std::string>> parseSearchQuery(std::string_view query) {
  const std::string text = toValidUtf8(query);
  std::size_t length = 0;
  std::vector<std::string> terms;
  std::size_t termBegin = 0;
  auto closeTerm = [&](std::size_t end) {
    // Two spaces in a row leave nothing between termBegin and end, so no empty term arises.
    if (end > termBegin) {
      std::string term = foldedText(std::string_view(text).substr(termBegin, end - termBegin));
      if (!term.empty() && std::find(terms.begin(), terms.end(), term) == terms.end()) terms.push_back(std::move(term));
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = decodeUtf8(std::string_view(text).substr(i));
    ++length;
    if (isSpace(step.codePoint)) {
      closeTerm(i);
      termBegin = i + step.length;
    }
    i += step.length;
  }
  // White space counts too: 300 spaces are refused, though they hold no term.
  if (length > kMaxQueryLength) {
    return fail(ErrorKind::invalidInput, "検索語が長すぎます（" + std::to_string(kMaxQueryLength) + "文字まで、入力は" + std::to_string(length) +
                "文字）");
  }
  closeTerm(text.size());
  return terms;
}

}  // namespace tomeliq
