#pragma once

#include <cstddef>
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

// Writes `text` from byte `from` on as the inside of a JSON string, byte for byte as dumpJson
// writes a string value: quote, backslash and control characters escaped, other characters as
// they are, each byte that is not UTF-8 as U+FFFD. Stops at the first character once `out` has
// grown by `budget` bytes or more, and answers where: text.size() once all of it is written.
// A long text can so be written out in parts, each of a bounded size.
std::size_t appendJsonStringPart(std::string& out, std::string_view text, std::size_t from, std::size_t budget);

// All of `text` so, in one part.
inline void appendJsonString(std::string& out, std::string_view text) {
  (void)appendJsonStringPart(out, text, 0, static_cast<std::size_t>(-1));
}

// Compact JSON text of `value`; a string that is still not valid UTF-8 has its bad bytes
// replaced with U+FFFD rather than failing.
[[nodiscard]] std::string dumpJson(const nlohmann::ordered_json& value);
[[nodiscard]] std::string dumpJson(const nlohmann::json& value);

}  // namespace tomeliq
