#include "store/monthly_append.h"

namespace tomeliq {

void appendOnItsOwnLine(std::string& content, std::string_view text) {
  if (!content.empty() && content.back() != '\n') {
    // A lone line feed in a CR LF report would mix the two kinds of line break.
    if (content.back() != '\r' && content.find("\r\n") != std::string::npos) content.push_back('\r');
    content.push_back('\n');
  }
  content.append(text);
}

}  // namespace tomeliq
