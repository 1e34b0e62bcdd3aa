#!/usr/bin/env bash
# Two desktop processes on one data folder under Xvfb, with no session bus, so that each start
# opens a window of its own: window A is build/tomeliq, window B the same shell and page with
# the probe that lets the test read what the page shows. Both open today's report. A's save
# reaches B, which has no unsaved edits, as text. Then B has unsaved edits when A saves again
# (B's process is held meanwhile, as on a machine that lags): B's save meets A's version and
# B shows the conflict bar instead of writing; B keeps its text, A's goes beside the report
# as a .conflict- copy, and A, with no unsaved edits, takes B's text.
# Usage: two_windows_test.sh TOMELIQ PAGE_PROBE ARTEFACT_DIR
app=$1
probe=$2
artefacts=$3
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/two-windows-failure.png

window_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Tomeliq$' 2>/dev/null | head -n1; }
has_window_of() { [ -n "$(window_of "$1")" ]; }

# Runs a one-line async function body in B's page and sets answer to its JSON result.
ask_b() {
  local line
  printf '%s\n' "$1" >&"${probe_io[1]}"
  IFS= read -r -t 30 line <&"${probe_io[0]}" || fail "B's page gave no answer to: $1; stderr: $(cat "$work/probe.err")"
  [ "${line#probe }" != "$line" ] || fail "B's page: $line"
  answer=${line#probe }
}
# The body of a script that waits up to 10 s for a condition in B's page (a JS expression).
waiting_for() {
  printf 'for (let i = 0; i < 200; i++) { if (%s) return true; await new Promise((r) => setTimeout(r, 50)); } return false;' "$1"
}
editor_of_b() { ask_b "return document.getElementById('report-editor').value;"; }
# Keys go to the window in front; the click puts the caret in its editor, ctrl+End at the end.
type_into() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  xdotool mousemove --window "$1" 760 420 click 1
  sleep 0.3
  xdotool key ctrl+End
  xdotool type --delay 20 "$2"
}
# Closes a window as its title bar's button does; its process ends cleanly, saying nothing.
close_window() {
  local window=$1 pid=$2 name=$3 status=0
  wmctrl -i -c "$window"
  timeout 20 tail --pid="$pid" -f /dev/null || fail "$name did not end after the close request"
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "$name: exit status $status after a normal close; stderr: $(cat "$work/$name.err")"
  [ ! -s "$work/$name.err" ] || fail "$name: unexpected standard error: $(cat "$work/$name.err")"
}

start_display
"$app" >"$work/a.out" 2>"$work/a.err" &
a_pid=$!
pids+=($a_pid)
wait_for 30 has_window_of "$a_pid" || fail "window A did not open"
a_window=$(window_of "$a_pid")
wait_for_todays_report

coproc probe_io { exec "$probe" 1120 760 - 2>"$work/b.err"; }
b_pid=$probe_io_PID
pids+=($b_pid)
IFS= read -r -t 30 ready <&"${probe_io[0]}" || fail "B's page did not open: $(cat "$work/b.err")"
[ "$ready" = ready ] || fail "B's page: $ready"
wait_for 30 has_window_of "$b_pid" || fail "window B did not open (one start took over the other?)"
b_window=$(window_of "$b_pid")
[ "$a_window" != "$b_window" ] || fail "one window for two processes"
[ "$(compgen -G "$data/$(date +%Y)/$(date +%m%d)*" | wc -l)" = 1 ] || fail "two reports for today: $(ls "$data/$(date +%Y)")"
ask_b "return document.getElementById('file-path-display').textContent;"
[ "$answer" = "\"${report#"$data/"}\"" ] || fail "B opened $answer, A $report"

# A saves; B, with no unsaved edits, shows A's text.
type_into "$a_window" "first by A"
xdotool key ctrl+s
wait_for 10 holds "$report" "first by A" || fail "A's save: $report holds '$(cat "$report")'"
ask_b "$(waiting_for "document.getElementById('report-editor').value === 'first by A'")"
editor_of_b
[ "$answer" = '"first by A"' ] || fail "B, clean, did not take A's text: its editor holds $answer"

# B types; before its autosave has run, A types and saves.
type_into "$b_window" ", then B"
sleep 0.05
kill -STOP "$b_pid"
type_into "$a_window" ", then A"
xdotool key ctrl+s
wait_for 10 holds "$report" "first by A, then A" || { kill -CONT "$b_pid"; fail "A's second save: $report holds '$(cat "$report")'"; }
kill -CONT "$b_pid"
xdotool windowactivate --sync "$b_window" 2>/dev/null || xdotool windowfocus --sync "$b_window"
xdotool key ctrl+s

bar_shown="!document.getElementById('change-bar').classList.contains('hidden')"
ask_b "$(waiting_for "$bar_shown")"
[ "$answer" = true ] || fail "B got no bar for A's save"
ask_b "return document.getElementById('change-bar-message').textContent;"
[ "$answer" = '"このファイルは別の場所で変更されました。保存されていない変更があります。"' ] || fail "B's bar says $answer"
editor_of_b
[ "$answer" = '"first by A, then B"' ] || fail "B's editor holds $answer after the bar came"
# The bar holds the autosave: A's text stays on disk until B chooses.
sleep 1.5
holds "$report" "first by A, then A" || fail "B wrote over A's save: $report holds '$(cat "$report")'"
[ -z "$(conflict_copies_of "$report")" ] || fail "a conflict copy before any choice: $(ls "$(dirname "$report")")"

# B keeps its own text, clicked as a user would.
ask_b "const r = document.getElementById('btn-change-keep-mine').getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];"
xy=${answer//[\[\]]/}
xdotool mousemove --window "$b_window" "${xy%,*}" "${xy#*,}" click 1
wait_for 10 holds "$report" "first by A, then B" || fail "keep mine: $report holds '$(cat "$report")'"
ask_b "$(waiting_for "document.getElementById('change-bar').classList.contains('hidden')")"
[ "$answer" = true ] || fail "B's bar stayed after keep mine"
copies=$(conflict_copies_of "$report")
[ "$(printf '%s\n' "$copies" | grep -c .)" = 1 ] || fail "conflict copies: '$copies'"
holds "$copies" "first by A, then A" || fail "A's text beside the report: '$(cat "$copies")'"
import -window root "$artefacts/two-windows.png"

# A had no unsaved edits: it took B's text, and what A types next goes after it.
sleep 1
type_into "$a_window" "!"
wait_for 10 holds "$report" "first by A, then B!" ||
  fail "A did not take B's text: $report holds '$(cat "$report")'"
ask_b "$(waiting_for "document.getElementById('report-editor').value === 'first by A, then B!'")"
[ "$answer" = true ] || fail "B did not take A's last save"

close_window "$a_window" "$a_pid" a
close_window "$b_window" "$b_pid" b
echo "two windows on one folder: B got the bar, kept its text, A's text is beside it"
