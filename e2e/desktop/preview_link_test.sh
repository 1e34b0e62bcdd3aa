#!/usr/bin/env bash
# A link clicked in the Markdown preview goes to the desktop's browser (a stand-in registered
# for https here, as GIO finds it), while the window stays on the app and no second window opens. The window is the page
# probe's, which tells when the page has become Markdown and where it drew the link.
# Usage: preview_link_test.sh PAGE_PROBE ARTEFACT_DIR
probe=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/preview-link-failure.png

cat >"$work/browser" <<STANDIN
#!/bin/sh
printf '%s\n' "\$#" "\$@" >>"$work/opened"
STANDIN
chmod +x "$work/browser"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '[Desktop Entry]\nType=Application\nName=Stand-in\nExec=%s %%u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n' \
  "$work/browser" >"$XDG_DATA_HOME/applications/tomeliq-standin-browser.desktop"
printf '[Default Applications]\nx-scheme-handler/https=tomeliq-standin-browser.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

start_display
start_probe "$probe"
wait_for_todays_report
focus_editor

link=https://example.com/tomeliq-e2e?a=1
xdotool type --delay 10 "[open-this-link-in-the-browser-please]($link)"
wait_for 10 grep -qF "$link" "$report" || fail "the link text was not saved"

# To Markdown (the header's .md button), then the preview (Ctrl+Shift+P): the page takes the
# key only once the answer to the change has reached it, a moment after the file is renamed.
xdotool mousemove --window "$window" 1075 23 click 1
md_saved() { compgen -G "$data/$(date +%Y)/$(date +%m%d)*.md" >/dev/null; }
wait_for 10 md_saved || fail "the report did not become Markdown"
page_waits_for "document.getElementById('btn-ext-md').classList.contains('active')" "the page did not show the report as Markdown"
xdotool key ctrl+shift+p
page_waits_for "document.querySelector('#markdown-preview:not(.hidden) a') !== null" "no link in the preview after Ctrl+Shift+P"

# Where the page drew the link, clicked as a user would.
ask_page "const r = document.querySelector('#markdown-preview a').getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];"
xy=${answer//[\[\]]/}
xdotool mousemove --window "$window" "${xy%,*}" "${xy#*,}" click 1
opened_once() { [ -s "$work/opened" ]; }
wait_for 10 opened_once || fail "no link reached the browser"
import -window root "$artefacts/preview-link.png"

expected=$(printf '1\n%s' "$link")
[ "$(cat "$work/opened")" = "$expected" ] || fail "the browser got: $(cat "$work/opened")"
windows=$(wmctrl -l | grep -c 'Tomeliq$' || true)
[ "$windows" = 1 ] || fail "$windows windows titled Tomeliq after the click"
kill -0 "$app_pid" || fail "the app ended after the click"
close_app
echo "ok: opened $link"
