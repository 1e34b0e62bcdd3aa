#!/usr/bin/env bash
# The real desktop window under Xvfb with a window manager and no locale: first start on an
# empty data folder creates today's report, typed text reaches the file, and a close requested
# right after typing keeps the last words. Usage: desktop_window_test.sh TOMELIQ ARTEFACT_DIR
app=$1
artefacts=$2
# With no locale set, as `su -` or a minimal container leaves it: the report's Japanese name
# and text are written all the same (the other window tests run in the machine's locale).
unset LANG LANGUAGE "${!LC_@}"
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/desktop-window-failure.png

start_display
start_app "$app"

# The size the window opens at, and the smallest it may be made.
read -r width height < <(xwininfo -id "$window" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}')
[ "$width" = 1120 ] && [ "$height" = 760 ] || fail "window is ${width}x${height}, expected 1120x760"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 800 by 540' \
  || fail "minimum size not 800x540: $(xprop -id "$window" WM_NORMAL_HINTS)"

wait_for_todays_report
focus_editor
xdotool type --delay 20 "typed under xvfb "
# A character beyond the keymap is typed through a key that xdotool maps for it and then
# maps back; a slow pace lets the window read each mapping before it changes again.
xdotool type --delay 150 "日報"
wait_for 10 grep -qF "typed under xvfb 日報" "$report" || fail "typed text did not reach $report: '$(cat "$report")'"

import -window root "$artefacts/desktop-window.png"

# Close before the autosave delay has passed: only the page's flush on close can save this.
xdotool type --delay 5 " then closed"
close_app

content=$(cat "$report")
[ "$content" = "typed under xvfb 日報 then closed" ] || fail "report holds '$content' after the close"
echo "ok: $report"
