#!/usr/bin/env bash
# A real Japanese input method (Mozc through fcitx5) in the desktop window under Xvfb: while a
# composition lasts, the autosave writes nothing and the title commit renames nothing; once
# it is committed, one save and one rename follow; a close mid-composition keeps the text as
# it stands. Mozc refuses to run as root, so the session bus, fcitx5 and the app run as
# nobody.
# With MODULE xim the keys go through GTK's X input-method module to fcitx5's XIM server under
# a Japanese locale, and the composition and the committed text must also reach the screen.
# Usage: input_method_test.sh TOMELIQ ARTEFACT_DIR [fcitx|xim] (as root; skipped, status 77, otherwise)
app=$1
artefacts=$2
module=${3:-fcitx}
if [ "$(id -u)" -ne 0 ]; then echo "skipped: needs root to run the input method as another user"; exit 77; fi
for tool in fcitx5 fcitx5-remote dbus-run-session setpriv; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x /usr/lib/mozc/mozc_server ] || { echo "skipped: Mozc is not installed"; exit 77; }
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/input-method-$module-failure.png
locale=C.UTF-8
if [ "$module" = xim ]; then
  locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8' || { echo "skipped: the locale ja_JP.UTF-8 is not generated"; exit 77; }
  locale=ja_JP.UTF-8
fi
# A steady caret, so that only drawn text changes the editor's pixels.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

# Mozc active in every field from the start.
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'CONFIG'
[Behavior]
ActiveByDefault=True
ShareInputState=All
CONFIG
# Through XIM, the composition is shown in the page as with fcitx5's own module (on the spot).
if [ "$module" = xim ]; then
  mkdir -p "$XDG_CONFIG_HOME/fcitx5/conf"
  printf 'UseOnTheSpot=True\n' >"$XDG_CONFIG_HOME/fcitx5/conf/xim.conf"
fi
# Only the test's own folder changes hands.
[[ "$HOME" == "$work"/* ]] || fail "HOME is not the test's own folder: $HOME"
chmod 755 "$work"
chown -R nobody:nogroup "$work/home"
# The build may lie in a folder that only root can enter (a clone in a mktemp folder): nobody
# runs a copy in the test's own folder; the page is inside the program.
cp "$app" "$work/tomeliq"
chmod 755 "$work/tomeliq"
app=$work/tomeliq

start_display
as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
  env HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" DISPLAY="$DISPLAY" LC_ALL="$locale" GSETTINGS_BACKEND=memory
  GTK_IM_MODULE="$module" XMODIFIERS=@im=fcitx)
# fcitx5 (started by the bus) and Mozc's server leave their parents and may outlive the
# session; once the window and the display are gone, end those of this test's home.
test_home=$HOME
ours() {
  local pid
  for pid in $(pgrep -u nobody -x "$1" || true); do
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "HOME=$test_home"; then echo "$pid"; fi
  done
}
stop_input_method() {
  local name pid
  for name in fcitx5 mozc_server; do
    for pid in $(ours "$name"); do kill "$pid" 2>/dev/null || true; done
    for _ in $(seq 50); do [ -z "$(ours "$name")" ] && break; sleep 0.1; done
  done
}
trap 'cleanup; stop_input_method' EXIT

# Inside the bus: the first call to fcitx5 starts it (the bus activates it), then the app.
# The app's standard error is its own; the bus writes its notes to another file.
: >"$work/app.err"
chown nobody:nogroup "$work/app.err"
inside='printf %s "$DBUS_SESSION_BUS_ADDRESS" >"$HOME/bus.tmp" && mv "$HOME/bus.tmp" "$HOME/bus"
for i in $(seq 100); do fcitx5-remote >/dev/null 2>&1 && break; sleep 0.1; done
exec "$0" 2>"$1"'
"${as_user[@]}" dbus-run-session -- sh -c "$inside" "$app" "$work/app.err" >"$work/app.out" 2>"$work/bus.err" &
app_pid=$!
pids+=($app_pid)
wait_for 30 find_app_window || fail "no window titled Tomeliq; stderr: $(cat "$work/app.err")"
wait_for_todays_report
year_dir=$(dirname "$report")
day=$(date +%m%d)

# Asks fcitx5, on the app's bus, which input method the focused field has.
focused_im() { "${as_user[@]}" DBUS_SESSION_BUS_ADDRESS="$(cat "$HOME/bus")" fcitx5-remote -n 2>>"$work/remote.err"; }
mozc_focused() { [ "$(focused_im)" = mozc ]; }

# Every name the year folder shows, from now on.
(while :; do ls "$year_dir"; sleep 0.05; done) >"$work/names" 2>/dev/null &
pids+=($!)

# Two parts of the window that the input method's own windows never cover (the window opens at
# 1120x760): the sidebar's calendar and month list, drawn after the first frame, and the
# header's character count, which changes once text is committed. A window that stopped
# drawing shows neither.
read -r origin_x origin_y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
sidebar_area="240x300+$((origin_x + 15))+$((origin_y + 220))"
count_area="140x24+$((origin_x + 950))+$((origin_y + 58))"
pixels() { import -window root -crop "$1" +repage png:- | md5sum | cut -d' ' -f1; }
sidebar_drawn() { [ "$(import -window root -crop "$sidebar_area" +repage png:- | convert png:- -format '%[fx:standard_deviation]' info:)" != 0 ]; }
wait_for 10 sidebar_drawn || fail "the sidebar's calendar and month list are not on the screen"

focus_editor
wait_for 20 mozc_focused || fail "Mozc is not active in the editor: $(tail -n 3 "$work/remote.err"); $(tail -n 5 "$work/bus.err")"
count_before=$(pixels "$count_area")
# Mozc loads its dictionary on first use.
sleep 1

# Romaji, then kana, then a highlighted candidate: each stays on screen well past the 500 ms delay.
xdotool type --delay 60 "nippou"
sleep 1.5
holds "$report" "" || fail "saved mid-composition (kana): '$(cat "$report")'"
xdotool key space
sleep 1.5
holds "$report" "" || fail "saved mid-composition (candidate): '$(cat "$report")'"
import -window root "$artefacts/input-method-$module-composing.png"
xdotool key Return
wait_for 10 holds "$report" "日報" || fail "the committed text did not reach the file: '$(cat "$report")'"
count_changed() { [ "$(pixels "$count_area")" != "$count_before" ]; }
wait_for 5 count_changed || fail "the committed text never reached the screen (the character count stayed)"
import -window root "$artefacts/input-method-$module-committed.png"

# The title: kana and a candidate on screen past the 700 ms delay rename nothing.
xdotool mousemove --window "$window" 560 23 click 1
sleep 0.3
wait_for 20 mozc_focused || fail "Mozc is not active in the title field: '$(focused_im)'"
xdotool key ctrl+a
xdotool type --delay 60 "teirei"
sleep 1.5
xdotool key space
sleep 1.5
xdotool key Return
renamed=$year_dir/$day-定例.txt
wait_for 10 holds "$renamed" "日報" || fail "no rename to the committed title: $(ls "$year_dir")"
sleep 0.3
names=$(sort -u "$work/names" | tr '\n' ' ')
[ "$names" = "$day-定例.txt $day-日報.txt " ] || fail "the year folder showed: $names"

# A close mid-composition is not held up, and keeps the text as it stands.
focus_editor
wait_for 20 mozc_focused || fail "Mozc is not active in the editor again: '$(focused_im)'"
xdotool key ctrl+End
xdotool type --delay 60 "sai"
sleep 0.3
close_app
content=$(cat "$renamed")
[ "$content" = "日報さい" ] || fail "after a close mid-composition the report holds '$content'"
echo "ok ($module): composed text reached $renamed only once committed"
