/*
 * Splits a posted call into views at its first two newlines and builds the tagged text that goes
 * back as its answer.
 */
#include "shell/desktop/bridge_message.h"

namespace tomeliq {

std::optional<BridgeMessage> parseBridgeMessage(std::string_view text) {
  const auto first = text.find('\n');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find('\n', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // Later newlines stay in the last part: "t\nm\n[1]" has first 1 and second 3, and leaves "[1]"
  // as the arguments.
  BridgeMessage message{text.substr(0, first), text.substr(first + 1, second - first - 1),
                        text.substr(second + 1)};
  if (message.token.empty() || message.method.empty() || message.argsJson.empty()) return std::nullopt;
  return message;
}

std::string bridgeAnswerForResult(std::string_view resultJson) {
  std::string answer = "R";
  answer += resultJson;
  return answer;
}

std::string bridgeAnswerForError(std::string_view message) {
  std::string answer = "E";
  answer += message;
  return answer;
}

}  // namespace tomeliq
