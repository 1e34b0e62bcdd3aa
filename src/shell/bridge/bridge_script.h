#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// What one shell adds to the page-side bridge: two pieces of script, run in order inside it.
struct BridgeTransport {
  // Runs first. Defines `async function post(method, args)`, which sends one call and answers
  // its result or throws an Error whose message is exactly the backend's text. May `return` to
  // leave the page without a bridge.
  std::string_view post;
  // Runs once `api` (what becomes window.tomeliq, not yet frozen) exists, with
  // `deliver(name, data)` to hand a backend event to the page and `runBeforeClose()` (below):
  // connects the shell's events and its close to them.
  std::string_view connect;
};

// The script, run before any of the page's own, that defines window.tomeliq, frozen and not
// replaceable: `App`, one promise-returning function per name in `methods` (names that are not
// plain identifiers are left out); `on(name, fn)` for backend events; `onBeforeClose(fn)`.
//
// The before-close functions let the page save what was typed when its window goes.
// runBeforeClose() starts all of them at once, so their synchronous parts have run when it
// returns, and settles once every one has settled, a failing one included. The desktop window
// awaits it before it closes; a browser tab gives no time to wait, so the web page fires it on
// `pagehide` and the saves it starts outlive the page.
[[nodiscard]] std::string bridgeScript(const std::vector<std::string>& methods, const BridgeTransport& transport);

// Whether `text` is a plain identifier ([A-Za-z0-9_]+), safe to put into script text unquoted.
[[nodiscard]] bool isPlainWord(std::string_view text);

}  // namespace tomeliq
