#!/usr/bin/env bash
# The window for the keyboard and a screen reader, under Xvfb: today's report written, renamed
# and switched to Markdown with keys alone (xdotool, no pointer), and the accessibility tree
# (AT-SPI) naming the editor, the title field and the save status.
# Usage: accessibility_test.sh TOMELIQ ARTEFACT_DIR
# 77: no AT-SPI for Python here (python3-pyatspi, from scripts/install-deps.sh).
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is not installed"; exit 77; }
command -v dbus-run-session >/dev/null || { echo "dbus-run-session is not installed"; exit 77; }
if [ -z "${TOMELIQ_TEST_SESSION_BUS:-}" ]; then
  # The accessibility bus is found through a session bus of the test's own.
  TOMELIQ_TEST_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
app=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/accessibility-failure.png
tree="/usr/bin/python3 $(dirname "$0")/accessible_tree.py"

year_dir=$data/$(date +%Y)
expect_file() {
  wait_for 10 holds "$1" "$2" || fail "$3: $1 holds '$(cat "$1" 2>/dev/null)', expected '$2'"
}
focused() { $tree focused 2>/dev/null; }
# Tab until the focused node is named $1; a bounded walk.
tab_to() {
  local i
  for i in $(seq 1 12); do
    [ "$(focused)" = "$1" ] && return 0
    xdotool key Tab
    sleep 0.2
  done
  fail "Tab never reached '$1' (focus: $(focused))"
}

start_display
start_app "$app"
wait_for_todays_report
[ "$report" = "$year_dir/$(date +%m%d)-日報.txt" ] || fail "today's report is $report"
# The window gets the keyboard; the page put the caret in the editor when it opened the report.
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
wait_for 20 sh -c "$tree names | grep -q '本文'" || fail "no accessible named 本文: $($tree names 2>&1 | head -40)"

names=$($tree names)
echo "$names" >"$artefacts/accessible-names.txt"
grep -q '^entry|本文|' <<<"$names" || fail "the editor is not an entry named 本文"
grep -q '^entry|タイトル|日報$' <<<"$names" || fail "the title field is not an entry named タイトル"
grep -q '^status bar|[^|]*|保存済み$' <<<"$names" || fail "the save status is not a status bar reading 保存済み"

# Written.
xdotool type --delay 20 "keys only"
expect_file "$report" "keys only" "typing"
# Renamed: Escape leaves the editor for the title field.
xdotool key Escape
sleep 0.3
case "$(focused)" in *タイトル) ;; *) fail "Escape left the focus on $(focused)";; esac
xdotool key ctrl+a
xdotool type --delay 20 "kbd"
xdotool key Return
renamed=$year_dir/$(date +%m%d)-kbd.txt
expect_file "$renamed" "keys only" "the title"
# The page takes the rename's answer in after the file has moved: the format switch waits for it.
wait_for 10 sh -c "$tree names | grep -q '|[0-9]*/[0-9]*-kbd.txt$'" || fail "the header never showed the new name"
# Switched to Markdown: Escape to the header, Tab to .md, Enter.
xdotool key Escape
sleep 0.3
tab_to 'push button|.md'
xdotool key Return
expect_file "$year_dir/$(date +%m%d)-kbd.md" "keys only" "the format"
[ ! -e "$renamed" ] || fail "the .txt file is still there"
echo "ok"
