/*
 * Builds the JavaScript that joins the page to the window shell, and the two function bodies the
 * shell evaluates in the page. buildBridgeScript fills the origin, handler name and token into the
 * calling half and hands it, with the event half, to the shared bridgeScript. A call leaves as
 * three newline-separated parts and comes back as text tagged R or E. The two bodies call the
 * deliverEvent and runBeforeClose properties that the event half defines.
 */
#include "shell/desktop/bridge_script.h"

#include "shell/bridge/bridge_script.h"
#include "shell/desktop/navigation_policy.h"

namespace tomeliq {
namespace {

// Calls go to the window's message handler, only from the app's own top frame.
constexpr std::string_view kPost = R"JS(  if (location.protocol + '//' + location.host !== '@ORIGIN@' || window.top !== window) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.@HANDLER@;
  if (!handler) return;
  const send = handler.postMessage.bind(handler);
  const token = '@TOKEN@';
  async function post(method, args) {
    let answer;
    try {
      answer = await send(token + '\n' + method + '\n' + JSON.stringify(args));
    } catch (err) {
      throw new Error(err && err.message ? err.message : String(err));
    }
    if (typeof answer === 'string' && answer[0] === 'R') return JSON.parse(answer.slice(1));
    if (typeof answer === 'string' && answer[0] === 'E') throw new Error(answer.slice(1));
    throw new Error('unexpected answer from the window shell');
  })JS";

// The window hands events over, and asks for the close, by script evaluation.
constexpr std::string_view kConnect = R"JS(  // Keys the window passed on may still be queued for the page when a close arrives; the
  // close waits until the page has seen as many as the window sent, so none are lost.
  let keysSeen = 0;
  window.addEventListener('keydown', () => { keysSeen += 1; }, true);
  const keysArrived = async (keysSent) => {
    // A loaded machine may hold queued keys back for seconds; the save still needs the rest
    // of the window's wait.
    const deadline = Date.now() + 3000;
    while (keysSeen < keysSent && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 10));
  };
  Object.defineProperty(api, 'deliverEvent', {
    value: (name, dataJson) => {
      let data;
      try { data = JSON.parse(dataJson); } catch (_) { return false; }
      deliver(name, data);
      return true;
    },
  });
  Object.defineProperty(api, 'runBeforeClose', {
    value: async (keysSent) => {
      await keysArrived(Number(keysSent) || 0);
      await runBeforeClose();
      return true;
    },
  });)JS";

// Swaps the first occurrence only. The marker has to be in the text: find would otherwise give
// npos, for which replace throws std::out_of_range.
std::string replaced(std::string_view text, std::string_view marker, std::string_view with) {
  std::string out(text);
  out.replace(out.find(marker), marker.size(), with);
  return out;
}

}  // namespace

std::string buildBridgeScript(const std::vector<std::string>& methods, std::string_view token) {
  std::string post = replaced(kPost, "@ORIGIN@", kAppOrigin);
  post = replaced(post, "@HANDLER@", kBridgeHandlerName);
  // The token lands inside a quoted script string, so one that isPlainWord turns down goes in as
  // empty text; parseBridgeMessage then refuses each call for its empty token.
  post = replaced(post, "@TOKEN@", isPlainWord(token) ? token : std::string_view());
  return bridgeScript(methods, {.post = post, .connect = kConnect});
}

std::string deliverEventCallBody() {
  return "return window.tomeliq && window.tomeliq.deliverEvent ? window.tomeliq.deliverEvent(name, data) : false;";
}

// A page without the bridge answers true at once, so it does not hold up the close.
std::string beforeCloseCallBody() {
  return "return window.tomeliq && window.tomeliq.runBeforeClose ? window.tomeliq.runBeforeClose(keysSent) : true;";
}

}  // namespace tomeliq
