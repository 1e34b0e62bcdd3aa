#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// The shared bridge (shell/bridge/bridge_script.h) over fetch: each call posts its arguments as
// a JSON array to /api/call/<Method> with the session token, which the script takes from the
// address's fragment into sessionStorage; events come from the stream at /api/events. The event
// kPagesClosingEvent is the shell's own: it runs the page's before-close functions, as the
// tab's pagehide does, so that a program about to end gets the page's last saves.
inline constexpr std::string_view kPagesClosingEvent = "closing";
[[nodiscard]] std::string webBridgeScript(const std::vector<std::string>& methodNames);

// `indexHtml` with `script` inlined at the start of its head, so that the bridge exists
// before any of the page's own scripts runs.
[[nodiscard]] std::string withBridgeScript(std::string_view indexHtml, std::string_view script);

}  // namespace tomeliq
