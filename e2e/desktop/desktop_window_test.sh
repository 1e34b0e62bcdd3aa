#!/usr/bin/env bash
# The real desktop window under Xvfb with a window manager: first start on an empty data
# folder creates today's report, typed text reaches the file, and a close requested right
# after typing keeps the last words. Usage: desktop_window_test.sh TOMELIQ ARTEFACT_DIR
set -euo pipefail

app=$1
artefacts=$2
mkdir -p "$artefacts"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$artefacts/desktop-window-failure.png" 2>/dev/null || true
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config
data=$HOME/Documents/DailyReport
mkdir -p "$data"

Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start"

"$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tomeliq$' | head -n1) || fail "no window titled Tomeliq"

# The size the window opens at, and the smallest it may be made.
read -r width height < <(xwininfo -id "$window" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}')
[ "$width" = 1120 ] && [ "$height" = 760 ] || fail "window is ${width}x${height}, expected 1120x760"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 800 by 540' \
  || fail "minimum size not 800x540: $(xprop -id "$window" WM_NORMAL_HINTS)"

today_dir=$data/$(date +%Y)
today_prefix=$(date +%m%d)
todays_file() { compgen -G "$today_dir/${today_prefix}*" | head -n1; }
has_todays_file() { [ -n "$(todays_file)" ]; }
wait_for 30 has_todays_file || fail "today's report was not created in $today_dir"
report=$(todays_file)

# Keys reach the page only once the window has the focus; the click puts the caret in the editor.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 760 420 click 1
sleep 0.3
xdotool type --delay 20 "typed under xvfb"
wait_for 10 grep -q "typed under xvfb" "$report" || fail "typed text did not reach $report: '$(cat "$report")'"

import -window root "$artefacts/desktop-window.png"

# Close as the user does, before the autosave delay has passed.
xdotool type --delay 5 " then closed"
wmctrl -i -c "$window"
status=0
timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the app did not end after the close request"
wait "$app_pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status after a normal close; stderr: $(cat "$work/app.err")"
[ ! -s "$work/app.err" ] || fail "unexpected standard error: $(cat "$work/app.err")"

content=$(cat "$report")
[ "$content" = "typed under xvfb then closed" ] || fail "report holds '$content' after the close"
echo "ok: $report"
