#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// The script that gives the page `window.tomeliq.App` over fetch: one async function per
// bound method, each posting its arguments as a JSON array to /api/call/<Method> with the
// session token, which it takes from the address's fragment into sessionStorage.
[[nodiscard]] std::string webBridgeScript(const std::vector<std::string>& methodNames);

// `indexHtml` with `script` inlined at the start of its head, so that the bridge exists
// before any of the page's own scripts runs.
[[nodiscard]] std::string withBridgeScript(std::string_view indexHtml, std::string_view script);

}  // namespace tomeliq
