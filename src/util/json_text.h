#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tomeliq {

// `bytes` as valid UTF-8: every byte that does not belong to a well-formed sequence becomes
// U+FFFD. Valid text comes back unchanged. File names (any bytes on Linux) and file contents
// go through here before they enter a JSON value, so that encoding the JSON never fails.
[[nodiscard]] std::string toValidUtf8(std::string_view bytes);

// True when `bytes` is well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(std::string_view bytes) noexcept;

// Compact JSON text of `value`; a string that is still not valid UTF-8 has its bad bytes
// replaced with U+FFFD rather than failing.
[[nodiscard]] std::string dumpJson(const nlohmann::ordered_json& value);
[[nodiscard]] std::string dumpJson(const nlohmann::json& value);

}  // namespace tomeliq
