#!/usr/bin/env bash
# A link clicked in the Markdown preview goes to the desktop's handler (a stand-in xdg-open
# here), while the window stays on the app and no second window opens.
# Usage: preview_link_test.sh TOMELIQ ARTEFACT_DIR
app=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/preview-link-failure.png

mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$#" "\$@" >>"$work/opened"
STANDIN
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

start_display
start_app "$app"
wait_for_todays_report
focus_editor

link=https://example.com/tomeliq-e2e?a=1
xdotool type --delay 10 "[open-this-link-in-the-browser-please]($link)"
wait_for 10 grep -qF "$link" "$report" || fail "the link text was not saved"

# To Markdown (the header's .md button), then the preview (Ctrl+Shift+P).
xdotool mousemove --window "$window" 1075 23 click 1
wait_for 10 has_todays_file || true
md_saved() { compgen -G "$data/$(date +%Y)/$(date +%m%d)*.md" >/dev/null; }
wait_for 10 md_saved || fail "the report did not become Markdown"
xdotool key ctrl+shift+p
sleep 0.5

# The rendered link stands where the editor's first line was.
xdotool mousemove --window "$window" 330 127 click 1
opened_once() { [ -s "$work/opened" ]; }
wait_for 10 opened_once || fail "no link reached xdg-open"
import -window root "$artefacts/preview-link.png"

expected=$(printf '1\n%s' "$link")
[ "$(cat "$work/opened")" = "$expected" ] || fail "xdg-open got: $(cat "$work/opened")"
windows=$(wmctrl -l | grep -c 'Tomeliq$' || true)
[ "$windows" = 1 ] || fail "$windows windows titled Tomeliq after the click"
kill -0 "$app_pid" || fail "the app ended after the click"
close_app
echo "ok: opened $link"
