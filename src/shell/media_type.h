#pragma once

#include <string_view>

namespace tomeliq {

// The Content-Type a file of the built page is served with, chosen by its extension
// (compared without regard to ASCII case); unknown kinds are plain bytes.
[[nodiscard]] std::string_view mediaTypeForPath(std::string_view path);

}  // namespace tomeliq
