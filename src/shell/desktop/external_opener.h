#pragma once

#include <string>

#include "util/error.h"

namespace tomeliq {

// Hands a web or mail link to the desktop's handler (xdg-open), started directly with the
// link as its one argument, without a shell and without waiting for it.
[[nodiscard]] Status openExternally(const std::string& uri);

}  // namespace tomeliq
