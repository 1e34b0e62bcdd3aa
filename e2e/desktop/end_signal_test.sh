#!/usr/bin/env bash
# A logout or shutdown sends SIGTERM: the window saves what was typed just before, as a close
# does, and ends within a few seconds with status 0. Usage: end_signal_test.sh TOMELIQ ARTEFACT_DIR
app=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/end-signal-failure.png

start_display
start_app "$app"
wait_for_todays_report
focus_editor
xdotool type --delay 20 "before the signal"
wait_for 10 holds "$report" "before the signal" || fail "typing did not reach $report: '$(cat "$report")'"

# Well inside the autosave's delay: only the flush on the signal can save these words.
xdotool type --delay 5 " and after"
sleep 0.1
kill -TERM "$app_pid"
started=$SECONDS
timeout 10 tail --pid="$app_pid" -f /dev/null || fail "the app did not end after SIGTERM"
status=0
wait "$app_pid" || status=$?
[ "$status" = 0 ] || fail "exit status $status after SIGTERM; stderr: $(cat "$work/app.err")"
[ $((SECONDS - started)) -le 4 ] || fail "the app took $((SECONDS - started)) s to end after SIGTERM"
holds "$report" "before the signal and after" || fail "report holds '$(cat "$report")' after SIGTERM"
echo "ok: $report"
