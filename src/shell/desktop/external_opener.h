#pragma once

#include <string>

#include "util/error.h"

namespace tomeliq {

// Hands a web or mail link to the program the desktop has for it (openWithDefaultApp); when
// there is none, says so on standard error with the link, for the user to open by hand.
[[nodiscard]] Status openExternally(const std::string& uri);

}  // namespace tomeliq
