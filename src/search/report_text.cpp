#include "search/report_text.h"


namespace tomeliq {

std::string searchableText(std::string bytes) { return bytes; }

}  // namespace tomeliq
