#!/usr/bin/env bash
# The installed program under Xvfb with its own session bus: the window carries the application
# id, the window class and the icon; a second start exits 0 and brings the first window to the
# front, leaving one window. Without a session bus, each start opens a window of its own.
# Usage: single_instance_test.sh BUILD_DIR ARTEFACT_DIR
if [ -z "${TOMELIQ_TEST_SESSION_BUS:-}" ]; then
  TOMELIQ_TEST_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
build=$1
artefacts=$2
# The accessibility bus is no part of this test; on a loaded machine its start times out and
# GTK writes a warning to the standard error that the test reads.
export NO_AT_BRIDGE=1
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/single-instance-failure.png

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"
app=$prefix/bin/tomeliq
# Where the desktop finds the installed icon.
export XDG_DATA_DIRS=$prefix/share:/usr/share

start_display
start_app "$app"
# The page runs: it opened today's report.
wait_for_todays_report

# What the menu entry promises: its file name is the application id, StartupWMClass the class.
entry=$(compgen -G "$prefix/share/applications/*.desktop" | head -n1)
app_id=$(basename "$entry" .desktop)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$(xprop -id "$window" WM_CLASS)" = "WM_CLASS(STRING) = \"tomeliq\", \"$wm_class\"" ] \
  || fail "window class: $(xprop -id "$window" WM_CLASS), the menu entry says $wm_class"
[ "$(xprop -id "$window" _GTK_APPLICATION_ID)" = "_GTK_APPLICATION_ID(UTF8_STRING) = \"$app_id\"" ] \
  || fail "application id: $(xprop -id "$window" _GTK_APPLICATION_ID), the menu entry is $app_id"
has_icon() { xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (48 x 48)'; }
wait_for 10 has_icon || fail "no 48 px icon on the window: $(xprop -id "$window" _NET_WM_ICON | head -c 200)"

tomeliq_windows() { xdotool search --onlyvisible --name '^Tomeliq$' 2>/dev/null | wc -l; }
windows_are() { [ "$(tomeliq_windows)" = "$1" ]; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Another window in front, so that "brought forward" can be seen.
xmessage -name other-window "another program" >/dev/null 2>&1 &
pids+=($!)
wait_for 10 xdotool search --onlyvisible --name '^other-window$' >/dev/null || fail "the other window did not open"
other=$(xdotool search --onlyvisible --name '^other-window$' | head -n1)
xdotool windowactivate --sync "$other" 2>/dev/null || true
wait_for 10 active_is "$other" || fail "the other window did not come to the front"

status=0
timeout 20 "$app" >"$work/second.out" 2>"$work/second.err" || status=$?
[ "$status" = 0 ] || fail "the second start ended with status $status: $(cat "$work/second.err")"
[ ! -s "$work/second.err" ] || fail "the second start wrote: $(cat "$work/second.err")"
wait_for 10 active_is "$window" || fail "the first window was not brought to the front (active: $(xdotool getactivewindow))"
[ "$(tomeliq_windows)" = 1 ] || fail "$(tomeliq_windows) windows after the second start"
kill -0 "$app_pid" 2>/dev/null || fail "the first window's process ended"
sleep 1
import -window root "$artefacts/single-instance.png"
close_app

# No session bus: two starts, two windows, each closing on its own.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
"$app" >"$work/a.out" 2>"$work/a.err" &
first_pid=$!
pids+=($first_pid)
wait_for 30 windows_are 1 || fail "no window without a session bus"
"$app" >"$work/b.out" 2>"$work/b.err" &
second_pid=$!
pids+=($second_pid)
wait_for 30 windows_are 2 || fail "without a session bus the second start opened no window of its own"
for w in $(xdotool search --onlyvisible --name '^Tomeliq$'); do wmctrl -i -c "$w"; done
for pid in "$first_pid" "$second_pid"; do
  timeout 20 tail --pid="$pid" -f /dev/null || fail "a window's process did not end after the close"
  status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "exit status $status after a close without a session bus"
done
[ ! -s "$work/a.err" ] && [ ! -s "$work/b.err" ] || fail "standard error without a session bus: $(cat "$work/a.err" "$work/b.err")"
echo "single instance: passed"
