#!/usr/bin/env bash
# Without a display the window cannot open: one "Error: " line on standard error and exit
# status 1, never a silent success. Usage: no_display_test.sh TOMELIQ
set -uo pipefail

app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
# Nor the user's own bus, where an open Tomeliq would take this start over and end it with 0.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
mkdir -p "$HOME"

failed=0
for display in "" ":9876"; do
  if [ -z "$display" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$app" >"$work/out" 2>"$work/err"
  else
    env -u WAYLAND_DISPLAY DISPLAY="$display" "$app" >"$work/out" 2>"$work/err"
  fi
  status=$?
  lines=$(wc -l <"$work/err")
  if [ "$status" != 1 ] || [ "$lines" != 1 ] || ! grep -q '^Error: ' "$work/err"; then
    echo "FAIL with DISPLAY='$display': status $status, stderr:" >&2
    cat "$work/err" >&2
    failed=1
  fi
done
exit $failed
