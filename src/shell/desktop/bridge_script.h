#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// Name of the script message handler the bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "tomeliq";

// The user script run before the page's own: the shared bridge (shell/bridge/bridge_script.h)
// over the window's message handler. Every call posts one message carrying `token`, which only
// this script knows, so a frame of another origin cannot post a call that is accepted. Answers
// arrive as text (see bridge_message.h) because the reply transport reorders object keys.
[[nodiscard]] std::string buildBridgeScript(const std::vector<std::string>& methods, std::string_view token);

// The function body the shell runs when the window is asked to close, with the argument
// `keysSent` (key presses the window has passed to the page): resolves once the page has seen
// those keys (waiting at most three seconds) and the before-close functions have settled.
[[nodiscard]] std::string beforeCloseCallBody();

// The function body that hands one backend event to the page, with the arguments `name` and
// `data` (its JSON text); the page's functions registered by on(name, fn) get `data` parsed.
[[nodiscard]] std::string deliverEventCallBody();

}  // namespace tomeliq
