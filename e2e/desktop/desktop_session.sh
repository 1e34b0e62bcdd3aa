# Shared by the desktop tests (sourced): a private Xvfb display with openbox, a temporary
# HOME with an empty data folder, and helpers to start and drive the window.

set -euo pipefail

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Where a failing test leaves a picture of the screen.
failure_shot=""
fail() {
  echo "FAIL: $*" >&2
  if [ -n "$failure_shot" ] && [ -n "${DISPLAY:-}" ]; then import -window root "$failure_shot" 2>/dev/null || true; fi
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

# xdotool types non-ASCII text only under a UTF-8 locale; CI may start with none.
# TOMELIQ_DESKTOP_LOCALE=ja_JP.UTF-8 runs a suite as on a Japanese desktop.
export LC_ALL=${TOMELIQ_DESKTOP_LOCALE:-C.UTF-8}
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config
export XDG_DATA_HOME=$HOME/.local/share
# No session bus here: GTK keeps its own preferences (the chooser's) in memory.
export GSETTINGS_BACKEND=memory
# Nor the user's own bus, where an open Tomeliq would take over our start; a test that wants
# one runs under dbus-run-session and sets TOMELIQ_TEST_SESSION_BUS.
if [ -z "${TOMELIQ_TEST_SESSION_BUS:-}" ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
fi
# GTK's own input, whatever input-method modules are installed (fcitx5's claims every locale).
export GTK_IM_MODULE=gtk-im-context-simple
data=$HOME/Documents/DailyReport
mkdir -p "$data"

start_display() {
  local try xvfb wm
  for try in 1 2 3; do
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    pids+=($xvfb)
    wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(head -n1 "$work/display")
    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    pids+=($wm)
    # Slow to come up on a loaded machine.
    if wait_for 30 wmctrl -m >/dev/null 2>&1; then return 0; fi
    # Servers started at the same moment elsewhere can leave this one's display unusable
    # (openbox: "Failed to open the display"): start afresh.
    kill "$wm" "$xvfb" 2>/dev/null || true
    wait "$wm" "$xvfb" 2>/dev/null || true
  done
  fail "the window manager did not start on $DISPLAY: $(cat "$work/openbox.log" "$work/xvfb.log")"
}

# Starts the app ($1) and sets app_pid and window.
start_app() {
  "$1" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  wait_for 30 find_app_window || fail "no window titled Tomeliq"
}

# Starts the page probe ($1), the same shell and page with a way to ask the page what it
# shows, at the window's starting size; sets app_pid and window once today's report is open.
start_probe() {
  local program=$1 ready
  coproc probe_io { exec "$program" 1120 760 - 2>"$work/app.err"; }
  app_pid=$probe_io_PID
  pids+=($app_pid)
  IFS= read -r -t 30 ready <&"${probe_io[0]}" || fail "the page did not open: $(cat "$work/app.err")"
  [ "$ready" = ready ] || fail "the page: $ready"
  wait_for 30 find_app_window || fail "no window titled Tomeliq"
}

# Runs a one-line async function body in the probe's page and sets answer to its JSON result.
ask_page() {
  local line
  printf '%s\n' "$1" >&"${probe_io[1]}"
  IFS= read -r -t 30 line <&"${probe_io[0]}" || fail "the page gave no answer to: $1; stderr: $(cat "$work/app.err")"
  [ "${line#probe }" != "$line" ] || fail "the page: $line"
  answer=${line#probe }
}

# Waits up to 10 s for a condition in the probe's page (a JS expression), or fails with $2.
page_waits_for() {
  ask_page "for (let i = 0; i < 200; i++) { if ($1) return true; await new Promise((r) => setTimeout(r, 50)); } return false;"
  [ "$answer" = true ] || fail "$2"
}

# One search at a time: a window that goes away mid-search (the window manager reparents
# while mapping) makes `xdotool search --sync` die on an X error instead of trying again.
find_app_window() {
  window=$(xdotool search --onlyvisible --name '^Tomeliq$' 2>/dev/null | head -n1) || true
  [ -n "$window" ]
}

# True when file $1 holds exactly the text $2.
holds() { [ -f "$1" ] && [ "$(cat "$1"; printf x)" = "$2x" ]; }

# The conflict copies kept beside the report at $1: ".conflict-<stamp>" after its leading digits.
conflict_copies_of() {
  local name digits
  name=$(basename "$1")
  digits=${name%%[!0-9]*}
  compgen -G "$(dirname "$1")/$digits.conflict-*${name#"$digits"}" || true
}

todays_file() { compgen -G "$data/$(date +%Y)/$(date +%m%d)*" | head -n1; }
has_todays_file() { [ -n "$(todays_file)" ]; }

# Waits for today's report and sets report to its path.
wait_for_todays_report() {
  wait_for 30 has_todays_file || fail "today's report was not created in $data"
  report=$(todays_file)
}

# Keys reach the page only once the window has the focus; the click puts the caret in the editor.
focus_editor() {
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 760 420 click 1
  sleep 0.3
}

# Asks the window manager to close the window, as the title bar's button does, and checks
# that the app ends with status 0 and nothing on standard error.
close_app() {
  wmctrl -i -c "$window"
  timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the app did not end after the close request"
  local status=0
  wait "$app_pid" || status=$?
  [ "$status" = 0 ] || fail "exit status $status after a normal close; stderr: $(cat "$work/app.err")"
  [ ! -s "$work/app.err" ] || fail "unexpected standard error: $(cat "$work/app.err")"
}
