#!/usr/bin/env bash
# The settings dialog's browse button opens GTK's folder chooser, modal to the window, with
# its title; cancelling keeps the folder and picking one puts it into the saved settings. The
# window is the page probe's, which tells when the settings dialog has opened or closed.
# Usage: folder_chooser_test.sh PAGE_PROBE ARTEFACT_DIR
probe=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/folder-chooser-failure.png

chooser_title='日報・月報の保存先フォルダを選択'
config=$XDG_CONFIG_HOME/Brivane/config.json
chosen=$HOME/Chosen
mkdir -p "$chosen"

# Window coordinates of the page's controls at the window's starting size.
settings_button=(242 28)
browse_button=(757 506)
save_button=(761 566)

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
chooser_window() { xdotool search --onlyvisible --name "^${chooser_title}\$" 2>/dev/null | head -n1; }
chooser_shown() { [ -n "$(chooser_window)" ]; }
chooser_gone() { [ -z "$(chooser_window)" ]; }
config_has() { grep -qF "\"dataDir\": \"$1\"" "$config" 2>/dev/null; }
# The top-level window (the window manager's frame) under the pointer at a point of the window.
frame_at() {
  xdotool mousemove --window "$window" "$1" "$2"
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  echo "$WINDOW"
}
# The chooser's frame outlives its window for a moment, and takes a click meant for the page.
uncovered() { [ "$(frame_at "${save_button[@]}")" = "$app_frame" ]; }

dialog_hidden="document.getElementById('settings-modal').classList.contains('hidden')"
open_chooser() {
  # A dialog still open (its save not yet answered) would take the click on its backdrop.
  page_waits_for "$dialog_hidden" "the settings dialog stayed open"
  click "${settings_button[@]}"
  page_waits_for "!$dialog_hidden" "the settings dialog did not open"
  click "${browse_button[@]}"
  wait_for 10 chooser_shown || fail "no folder chooser after the browse button"
  chooser=$(chooser_window)
  # Its keys (Escape, the typed folder) must reach it, not the window behind.
  wait_for 10 chooser_active || fail "the chooser did not take the focus"
}
chooser_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$chooser" ] && return 0
  xdotool windowactivate "$chooser" 2>/dev/null
  return 1
}

start_display
start_probe "$probe"
wait_for_todays_report
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
app_frame=$(frame_at "${save_button[@]}")

open_chooser
xprop -id "$chooser" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$window")" || fail "the chooser is not tied to the window"
xprop -id "$chooser" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the chooser is not modal"
import -window root "$artefacts/folder-chooser.png"

# Cancelled: the field keeps the data folder, so saving stores it unchanged.
xdotool key Escape
wait_for 10 chooser_gone || fail "the chooser stayed after Escape"
wait_for 10 uncovered || fail "the chooser's frame stayed over the window after Escape"
click "${save_button[@]}"
wait_for 10 config_has "$data" || fail "after a cancel the saved folder is not $data: $(cat "$config" 2>/dev/null)"

# Picked: the folder reaches the settings, and today's report is opened there.
open_chooser
xdotool key ctrl+l
sleep 0.3
xdotool type --delay 10 "$chosen/"
xdotool key Return
wait_for 10 chooser_gone || fail "the chooser stayed after a folder was picked"
wait_for 10 uncovered || fail "the chooser's frame stayed over the window after the pick"
# The pick reaches the dialog's field with the chooser's answer, a moment after it closes.
page_waits_for "document.getElementById('settings-data-dir').value === '$chosen'" "the picked folder did not reach the dialog"
click "${save_button[@]}"
wait_for 10 config_has "$chosen" || fail "the picked folder was not saved: $(cat "$config" 2>/dev/null)"
chosen_report() { compgen -G "$chosen/$(date +%Y)/$(date +%m%d)*" >/dev/null; }
wait_for 10 chosen_report || fail "today's report was not opened in the picked folder"

close_app
echo "ok: chooser picked $chosen"
