/*
 * Builds the browser side of the bridge and puts it into the page. The script's post piece reads
 * the token once and sends calls with it; the connect piece uses the same token to hold the event
 * stream open, retrying a second after it ends. Both share the closing flag: set on beforeunload
 * or pagehide, it lets small calls outlive the page and stops the retries. The finished script is
 * then inlined into the HTML, ahead of the page's own scripts.
 */
#include "shell/web/bridge_script.h"

#include <cctype>

#include "shell/bridge/bridge_script.h"

namespace tomeliq {
namespace {

// Calls go out with fetch, the token taken from the address's fragment into sessionStorage.
constexpr std::string_view kPost = R"js(  const storageKey = 'tomeliq.token';
  const found = /(?:^#|&)token=([0-9a-f]{64})(?:&|$)/.exec(location.hash);
  if (found) {
    sessionStorage.setItem(storageKey, found[1]);
    history.replaceState(history.state, '', location.pathname + location.search);
  }
  const token = sessionStorage.getItem(storageKey) || '';
  let closing = false;

  async function post(method, args) {
    const body = JSON.stringify(args);
    let response;
    try {
      response = await fetch('/api/call/' + method, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Tomeliq-Token': token },
        body,
        cache: 'no-store',
        // A save made while the tab closes must outlive the page; browsers cap such bodies
        // at 64 KiB, counted in bytes.
        keepalive: closing && new TextEncoder().encode(body).length < 60000,
      });
    } catch (err) {
      throw new Error('Tomeliq のサーバーに接続できません: ' + (err && err.message ? err.message : String(err)));
    }
    let answer = null;
    try {
      answer = await response.json();
    } catch (_) {
      answer = null;
    }
    if (!response.ok || answer === null || typeof answer !== 'object') {
      throw new Error('Tomeliq のサーバーが呼び出しを受け付けませんでした (HTTP ' + response.status + ')');
    }
    if (typeof answer.error === 'string') throw new Error(answer.error);
    return answer.result === undefined ? null : answer.result;
  })js";

// The close is the tab's pagehide; events come over one streamed GET.
constexpr std::string_view kConnect = R"js(  // Registered before the page's own handlers, so the saves they start on unload go out
  // with keepalive too.
  window.addEventListener('beforeunload', () => {
    closing = true;
  });
  window.addEventListener('pagehide', () => {
    closing = true;
    void runBeforeClose();
  });
  // The token goes in the stream's header (an EventSource could only carry it in the address,
  // where logs keep it). A lost stream is opened again; its "connected" event tells the page to
  // look again at what it may have missed.
  function deliverFrame(frame) {
    let name = 'message';
    const data = [];
    for (const line of frame.split('\n')) {
      if (line.startsWith('event: ')) name = line.slice(7);
      else if (line.startsWith('data: ')) data.push(line.slice(6));
    }
    if (data.length === 0) return;
    // The program is about to end (the session's end on Windows): the page saves what waits.
    if (name === 'closing') {
      void runBeforeClose();
      return;
    }
    let parsed;
    try { parsed = JSON.parse(data.join('\n')); } catch (_) { return; }
    deliver(name, parsed);
  }
  async function listen() {
    for (;;) {
      try {
        const response = await fetch('/api/events', { headers: { 'X-Tomeliq-Token': token }, cache: 'no-store' });
        if (response.ok && response.body) {
          const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
          let buffer = '';
          for (;;) {
            const { value, done } = await reader.read();
            if (done) break;
            buffer += value;
            let end;
            while ((end = buffer.indexOf('\n\n')) !== -1) {
              deliverFrame(buffer.slice(0, end));
              buffer = buffer.slice(end + 2);
            }
          }
        }
      } catch (_) { /* the server went away or the page is closing: try again below */ }
      if (closing) return;
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
  }
  if (token) void listen();)js";

}  // namespace

// The connect piece reads token and closing, which the post piece declares, so post has to come
// first in the same scope. A call rejects on a failed fetch, a refused status, an answer that is
// no JSON object, or an error string in it; a missing result becomes null. On the stream, a read
// that stops inside a frame stays in the buffer until its blank line arrives.
std::string webBridgeScript(const std::vector<std::string>& methodNames) {
  return bridgeScript(methodNames, {.post = kPost, .connect = kConnect});
}

// The script goes in unescaped, so it must not contain a closing script tag, which would end the
// element early. For "<html><head><title>" the tag name matches at index 6, its ">" is at 11, and
// the script is inserted at 12.
std::string withBridgeScript(std::string_view indexHtml, std::string_view script) {
  std::string tag = "<script>" + std::string(script) + "</script>";
  // The first "<head" opening tag, in any case, ending at its ">".
  for (size_t i = 0; i + 5 <= indexHtml.size(); ++i) {
    if (indexHtml[i] != '<') continue;
    std::string name;
    // The loop's bound keeps i + 4 inside the text. The cast is needed because std::tolower is
    // undefined for negative values, which bytes of UTF-8 text can be as plain char.
    for (size_t j = 1; j < 5; ++j) name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(indexHtml[i + j]))));
    if (name != "head") continue;
    // A text that ends right after "<head" passes this test and is left to the search for ">"
    // below.
    if (i + 5 < indexHtml.size() && indexHtml[i + 5] != '>' && indexHtml[i + 5] != ' ' && indexHtml[i + 5] != '\t' &&
        indexHtml[i + 5] != '\n' && indexHtml[i + 5] != '\r') {
      continue;  // <header> and the like
    }
    size_t close = indexHtml.find('>', i);
    // An opening tag that is never closed gives no place to insert, so the script goes in front of
    // the page instead.
    if (close == std::string_view::npos) break;
    std::string page(indexHtml);
    page.insert(close + 1, tag);
    return page;
  }
  // No head: the script still comes before everything else of the page.
  return tag + std::string(indexHtml);
}

}  // namespace tomeliq
