#!/usr/bin/env bash
# The window keeps drawing under a Japanese locale and under GTK's X input-method module: for
# C.UTF-8 and ja_JP.UTF-8, each with GTK_IM_MODULE unset and set to xim (no XIM server runs),
# screenshots show the month list, drawn after the first frame, and typed text reaching the
# screen. Usage: locale_frames_test.sh PAGE_PROBE ARTEFACT_DIR (77 without the ja_JP.UTF-8 locale)
probe=$1
artefacts=$2
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  echo "skipped: the locale ja_JP.UTF-8 is not generated (scripts/install-deps.sh --test makes it)"
  exit 77
fi
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"

# Sets rect to "WxH+X+Y" on the screen for the page element $1.
screen_rect() {
  ask_page "const r = document.querySelector('$1').getBoundingClientRect(); return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)].join(' ');"
  local left top width height origin_x origin_y
  read -r left top width height <<<"${answer//\"/}"
  read -r origin_x origin_y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
  rect="${width}x${height}+$((origin_x + left))+$((origin_y + top))"
}
# How much the pixels of screen area $1 vary: 0 for a blank area.
spread() { import -window root -crop "$1" +repage png:- | convert png:- -format '%[fx:standard_deviation]' info:; }
area_sum() { import -window root -crop "$1" +repage png:- | md5sum | cut -d' ' -f1; }

# A steady caret, so that only drawn text changes the editor's pixels.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

start_display
for locale in C.UTF-8 ja_JP.UTF-8; do
  for module in unset xim; do
    case_name="$locale, GTK_IM_MODULE $module"
    failure_shot=$artefacts/locale-frames-$locale-$module-failure.png
    export LANG=$locale LC_ALL=$locale
    if [ "$module" = unset ]; then unset GTK_IM_MODULE; else export GTK_IM_MODULE=$module; fi
    unset XMODIFIERS
    rm -rf "$data" && mkdir -p "$data"
    start_probe "$probe"
    wait_for_todays_report

    page_waits_for "document.querySelectorAll('#month-list .month-group').length > 0" "$case_name: no month list"
    sleep 0.5
    screen_rect '#month-list'
    list_rect=$rect
    [ "$(spread "$list_rect")" != 0 ] || fail "$case_name: the month list is not on the screen"

    screen_rect '#report-editor'
    editor_rect=$rect
    focus_editor
    before=$(area_sum "$editor_rect")
    # xdotool types under a UTF-8 locale of its own.
    LC_ALL=C.UTF-8 xdotool type --delay 30 "frames drawn"
    wait_for 10 holds "$report" "frames drawn" || fail "$case_name: typing did not reach $report: '$(cat "$report")'"
    changed() { [ "$(area_sum "$editor_rect")" != "$before" ]; }
    wait_for 5 changed || fail "$case_name: the typed text never reached the screen"
    import -window root "$artefacts/locale-frames-$locale-$module.png"
    close_app
    echo "ok: $case_name"
  done
done
