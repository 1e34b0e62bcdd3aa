#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// Parses one JSON text strictly (a byte-order mark, trailing non-space or an empty text is an
// error) and keeps every member of every object in the order it was written, a repeated key
// included, so that readers can apply the members one by one with the later one winning.
// Look members up by walking the object, not with find(), which sees only the first.
[[nodiscard]] Result<nlohmann::ordered_json> parseJsonInOrder(std::string_view text);

}  // namespace tomeliq
