#include "search/report_text.h"

#include "util/json_text.h"

namespace tomeliq {

std::string searchableText(std::string_view bytes) {
  return toValidUtf8(bytes);
}

}  // namespace tomeliq
