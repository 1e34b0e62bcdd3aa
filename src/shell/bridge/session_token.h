#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// A fresh secret for one run of a shell, which only its own page learns: 256 random bits
// from the operating system, as 64 lower-case hexadecimal digits.
[[nodiscard]] Result<std::string> newSessionToken();

// Compares in time that does not depend on where the texts first differ, so that a page on
// another origin cannot guess the token byte by byte.
[[nodiscard]] bool tokensEqual(std::string_view expected, std::string_view given);

}  // namespace tomeliq
