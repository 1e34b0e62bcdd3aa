#!/usr/bin/env bash
# Undo and redo in the real window under Xvfb: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in the editor
# (typing and Tab) and in the title field reach the file through the autosave and the title
# commit, while select all, cut, copy and paste keep working.
# Usage: undo_keys_test.sh TOMELIQ ARTEFACT_DIR
app=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/undo-keys-failure.png

year_dir=$data/$(date +%Y)

# Waits for the report at $1 to hold exactly $2.
expect_file() {
  wait_for 10 holds "$1" "$2" || fail "$3: $1 holds '$(cat "$1" 2>/dev/null)', expected '$2'"
}

start_display
start_app "$app"
# The report's creation tells that the page has opened it: keys typed before would be replaced.
wait_for_todays_report
[ "$report" = "$year_dir/$(date +%m%d)-日報.txt" ] || fail "today's report is $report"
focus_editor
xdotool type --delay 20 "keep"
expect_file "$report" "keep" "typing"
# A caret move ends the typing that one undo takes back.
xdotool key Left Right
xdotool type --delay 20 " word"
expect_file "$report" "keep word" "typing"
xdotool key ctrl+z
expect_file "$report" "keep" "Ctrl+Z after typing"
xdotool key ctrl+shift+z
expect_file "$report" "keep word" "Ctrl+Shift+Z"
xdotool key ctrl+z
expect_file "$report" "keep" "Ctrl+Z after the redo"
xdotool key ctrl+y
expect_file "$report" "keep word" "Ctrl+Y"

# Tab is one edit of its own: undone, it gives back exactly the text before it.
xdotool key Tab
expect_file "$report" "keep word    " "Tab"
xdotool key ctrl+z
expect_file "$report" "keep word" "Ctrl+Z after Tab"
xdotool key ctrl+shift+z
expect_file "$report" "keep word    " "Ctrl+Shift+Z after Tab"

# The web view's own clipboard keys.
xdotool key ctrl+a ctrl+c ctrl+End ctrl+v
expect_file "$report" "keep word    keep word    " "select all, copy and paste"
xdotool key ctrl+a ctrl+x
expect_file "$report" "" "select all and cut"
xdotool key ctrl+v
expect_file "$report" "keep word    keep word    " "paste after the cut"
xdotool key ctrl+z
expect_file "$report" "" "Ctrl+Z after the paste"
xdotool key ctrl+z
expect_file "$report" "keep word    keep word    " "Ctrl+Z after the cut"

# The title field: a typed title renames the file, and undo renames it back.
xdotool mousemove --window "$window" 560 23 click 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "review"
renamed=$year_dir/$(date +%m%d)-review.txt
expect_file "$renamed" "keep word    keep word    " "the typed title"
xdotool key ctrl+z
expect_file "$report" "keep word    keep word    " "Ctrl+Z in the title"
xdotool key ctrl+shift+z
expect_file "$renamed" "keep word    keep word    " "Ctrl+Shift+Z in the title"
import -window root "$artefacts/undo-keys.png"

close_app
echo "ok: undo and redo reach $renamed"
