#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// A call's argument text parsed as parseJsonInOrder parses it (the same value, or the same
// error), except that a long string directly in the top-level array is decoded straight into
// its value. The JSON library keeps two growing copies of a string while it reads one, so a
// report's text of tens of MiB would be held four times over; here it is held twice (the text
// and the value) at most.
[[nodiscard]] Result<nlohmann::ordered_json> parseCallArguments(std::string_view text);

// The same, with the length from which a string counts as long given (for tests).
[[nodiscard]] Result<nlohmann::ordered_json> parseCallArguments(std::string_view text, size_t longString);

}  // namespace tomeliq
