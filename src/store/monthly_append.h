#pragma once

#include <string>
#include <string_view>

namespace tomeliq {

// Appends `text` to a monthly report's `content` on a line of its own: directly after a
// final line feed, else after one line break of the report's kind (CR LF in a report that
// uses CR LF, completing a final lone CR; a line feed otherwise). The text goes in as given.
void appendOnItsOwnLine(std::string& content, std::string_view text);

}  // namespace tomeliq
