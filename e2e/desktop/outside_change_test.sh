#!/usr/bin/env bash
# A change made by another process while the report is open in the real window under Xvfb:
# the window hands the watcher's event to the page, which takes the new text (its editor had
# no unsaved edits), so what is typed next is appended to that text and saved over it. The
# window is the page probe's, which tells when the page shows the new text.
# Usage: outside_change_test.sh PAGE_PROBE ARTEFACT_DIR
probe=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/outside-change-failure.png

start_display
start_probe "$probe"
wait_for_todays_report
printf 'from outside' >"$report"
page_waits_for "document.getElementById('report-editor').value === 'from outside'" \
  "the window did not hand the outside text to the page"
focus_editor
xdotool key ctrl+End
xdotool type --delay 20 "!"
wait_for 10 holds "$report" "from outside!" ||
  fail "the window did not take the outside text: $report holds '$(cat "$report")'"
close_app
echo "outside change reached the window"
