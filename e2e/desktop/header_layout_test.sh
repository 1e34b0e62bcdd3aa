#!/usr/bin/env bash
# The header at the window's smallest size (800x540) in WebKitGTK: its controls wrap onto a
# second line instead of overlapping, for a .txt report and for a .md one with the preview
# toggle. Usage: header_layout_test.sh PAGE_PROBE ARTEFACT_DIR
probe=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/header-layout-failure.png

start_display
"$probe" 800 540 "$(dirname "$0")/header_overlaps.js" >"$work/probe.out" 2>"$work/probe.err" &
app_pid=$!
wait_for 30 find_app_window || fail "no window titled Tomeliq"
answered() { grep -q '^probe' "$work/probe.out"; }
wait_for 30 answered || fail "the page gave no answer; stderr: $(cat "$work/probe.err")"
sleep 0.3
import -window root "$artefacts/header-800x540-webkitgtk.png"

answer=$(grep '^probe' "$work/probe.out")
expected='probe ["800x540"]'
[ "$answer" = "$expected" ] || fail "header at the smallest window: $answer"
close_app
echo "ok: $answer"
