#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tomeliq {

// One call as the bridge script posts it: "<token>\n<method>\n<JSON argument array>".
// The views point into the posted text.
struct BridgeMessage {
  std::string_view token;
  std::string_view method;
  std::string_view argsJson;
};

// Splits a posted call; nothing when the text is not in that shape.
[[nodiscard]] std::optional<BridgeMessage> parseBridgeMessage(std::string_view text);

// The answer the bridge script decodes: "R" and the JSON result, or "E" and the error text.
[[nodiscard]] std::string bridgeAnswerForResult(std::string_view resultJson);
[[nodiscard]] std::string bridgeAnswerForError(std::string_view message);

}  // namespace tomeliq
