#include "shell/desktop/bridge_script.h"

#include "shell/desktop/navigation_policy.h"

namespace tomeliq {
namespace {

// Method names and the token are plain identifiers or hex; anything else is left out
// rather than quoted into script text.
bool isPlainWord(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string buildBridgeScript(const std::vector<std::string>& methods, std::string_view token) {
  std::string names;
  for (const auto& method : methods) {
    if (!isPlainWord(method)) continue;
    if (!names.empty()) names += ",";
    names += "\"" + method + "\"";
  }
  const std::string safeToken = isPlainWord(token) ? std::string(token) : std::string();

  std::string script;
  script += "(() => {\n";
  script += "  if (location.protocol + \"//\" + location.host !== \"" + std::string(kAppOrigin) +
            "\" || window.top !== window) return;\n";
  script += "  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers." +
            std::string(kBridgeHandlerName) + ";\n";
  script += "  if (!handler) return;\n";
  script += "  const post = handler.postMessage.bind(handler);\n";
  script += "  const token = \"" + safeToken + "\";\n";
  script += R"JS(  const call = async (method, args) => {
    let answer;
    try {
      answer = await post(token + "\n" + method + "\n" + JSON.stringify(args));
    } catch (err) {
      throw new Error(err && err.message ? err.message : String(err));
    }
    if (typeof answer === "string" && answer[0] === "R") return JSON.parse(answer.slice(1));
    if (typeof answer === "string" && answer[0] === "E") throw new Error(answer.slice(1));
    throw new Error("unexpected answer from the window shell");
  };
  const App = {};
  for (const name of [)JS";
  script += names;
  script += R"JS(]) {
    App[name] = (...args) => call(name, args);
  }
  // Keys the window passed on may still be queued for the page when a close arrives; the
  // close waits until the page has seen as many as the window sent, so none are lost.
  let keysSeen = 0;
  window.addEventListener("keydown", () => { keysSeen += 1; }, true);
  const keysArrived = async (keysSent) => {
    // A loaded machine may hold queued keys back for seconds; the save still needs the rest
    // of the window's wait.
    const deadline = Date.now() + 3000;
    while (keysSeen < keysSent && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 10));
  };
  const beforeClose = [];
  const listeners = new Map();
  const api = {
    App: Object.freeze(App),
    onBeforeClose(fn) {
      if (typeof fn === "function") beforeClose.push(fn);
    },
    on(name, fn) {
      if (typeof name !== "string" || typeof fn !== "function") return;
      if (!listeners.has(name)) listeners.set(name, []);
      listeners.get(name).push(fn);
    },
  };
  // The window hands each backend event here by script evaluation.
  Object.defineProperty(api, "deliverEvent", {
    value: (name, dataJson) => {
      let data;
      try { data = JSON.parse(dataJson); } catch (_) { return false; }
      for (const fn of listeners.get(name) || []) {
        try { fn(data); } catch (err) { console.error(err); }
      }
      return true;
    },
  });
  Object.defineProperty(api, "runBeforeClose", {
    value: async (keysSent) => {
      await keysArrived(Number(keysSent) || 0);
      await Promise.allSettled(beforeClose.map(async (fn) => fn()));
      return true;
    },
  });
  Object.defineProperty(window, "tomeliq", { value: Object.freeze(api), writable: false, configurable: false });
})();
)JS";
  return script;
}

std::string deliverEventCallBody() {
  return "return window.tomeliq && window.tomeliq.deliverEvent ? window.tomeliq.deliverEvent(name, data) : false;";
}

std::string beforeCloseCallBody() {
  return "return window.tomeliq && window.tomeliq.runBeforeClose ? window.tomeliq.runBeforeClose(keysSent) : true;";
}

}  // namespace tomeliq
