/*
 * Passes the bytes to decodeFileText and keeps only the decoded text.
 */
#include "search/report_text.h"

#include <utility>

#include "util/text_encoding.h"


namespace tomeliq {

std::string searchableText(std::string bytes) { return decodeFileText(std::move(bytes)).text; }

}  // namespace tomeliq
