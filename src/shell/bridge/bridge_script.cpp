/*
 * Builds the page's bridge script by filling three markers in a template: the method names and the
 * shell's two pieces. The pieces land inside the template's function, so they can use its local
 * names, and a `return` in the post piece leaves before window.tomeliq is defined.
 */
#include "shell/bridge/bridge_script.h"

namespace tomeliq {
namespace {

constexpr std::string_view kTemplate = R"js(// Defines window.tomeliq before the page's own scripts run.
(() => {
  'use strict';
@POST@
  const App = {};
  for (const name of [@METHODS@]) {
    App[name] = (...args) => post(name, args);
  }
  const beforeClose = [];
  const runBeforeClose = () => Promise.allSettled(beforeClose.map(async (fn) => fn()));
  const listeners = new Map();
  const deliver = (name, data) => {
    for (const fn of listeners.get(name) || []) {
      try { fn(data); } catch (err) { console.error(err); }
    }
  };
  const api = {
    App: Object.freeze(App),
    onBeforeClose(fn) {
      if (typeof fn === 'function') beforeClose.push(fn);
    },
    on(name, fn) {
      if (typeof name !== 'string' || typeof fn !== 'function') return;
      if (!listeners.has(name)) listeners.set(name, []);
      listeners.get(name).push(fn);
    },
  };
@CONNECT@
  Object.defineProperty(window, 'tomeliq', { value: Object.freeze(api), writable: false, configurable: false });
})();
)js";

void replaceMarker(std::string& text, std::string_view marker, std::string_view with) {
  // Replaces the first occurrence only. The marker must be present: with npos as the position,
  // replace throws std::out_of_range.
  text.replace(text.find(marker), marker.size(), with);
}

}  // namespace

bool isPlainWord(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string bridgeScript(const std::vector<std::string>& methods, const BridgeTransport& transport) {
  std::string names;
  for (const std::string& method : methods) {
    // Names are put between quotes without escaping, so any other character rules a name out:
    // load, a-b, save gives "load","save".
    if (!isPlainWord(method)) continue;
    if (!names.empty()) names += ",";
    names += "\"" + method + "\"";
  }
  std::string script(kTemplate);
  // The shell's pieces go in last, so that a marker-like text in them is never replaced.
  replaceMarker(script, "@METHODS@", names);
  // @CONNECT@ goes before @POST@, which stands earlier in the template: each search then meets the
  // template's own marker before any text a piece brought in.
  replaceMarker(script, "@CONNECT@", transport.connect);
  replaceMarker(script, "@POST@", transport.post);
  return script;
}

}  // namespace tomeliq
