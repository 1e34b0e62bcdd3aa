#pragma once

#include <string>

#include "util/error.h"

namespace tomeliq {

// Opens `url` in the browser the desktop has for it (openWithDefaultApp), its output sent to
// /dev/null, without waiting for it; ErrorKind::notFound when there is no browser to start.
[[nodiscard]] Status openInBrowser(const std::string& url);

}  // namespace tomeliq
