#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "config/app_config.h"
#include "util/error.h"

namespace tomeliq {

// Applies a JSON value to `config` by the settings' reading rules: null sets nothing; an
// object sets the field of each member in the order written (a later member wins), a key
// matching its field exactly or else ignoring letter case; unknown keys and null members are
// skipped. Fails on anything but an object or null, a non-string text field, or a fontSize that
// is not a whole number within the signed 64-bit range; `config` is then partly applied and
// must be dropped.
[[nodiscard]] Status applyConfigJson(const nlohmann::ordered_json& value, AppConfig& config);

// The text of config.json read over `start`: one JSON value, an object or null, nothing after it.
[[nodiscard]] Result<AppConfig> decodeConfigText(std::string_view text, AppConfig start);

// The text config.json is written with: seven lines, the five keys in field order, indented by
// two spaces, "<", ">", "&", U+2028 and U+2029 escaped, no newline after the closing brace.
[[nodiscard]] std::string encodeConfigText(const AppConfig& config);

// The settings as a JSON object with the file's keys, for the bridge.
[[nodiscard]] nlohmann::ordered_json configToJson(const AppConfig& config);

}  // namespace tomeliq
