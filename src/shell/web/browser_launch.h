#pragma once

#include <string>

#include "util/error.h"

namespace tomeliq {

// Opens `url` in the user's browser with xdg-open, started directly (no shell sees the URL)
// with its output sent to /dev/null and without waiting for it.
[[nodiscard]] Status openInBrowser(const std::string& url);

}  // namespace tomeliq
