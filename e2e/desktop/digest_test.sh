#!/usr/bin/env bash
# The digest in the real window under Xvfb: opened from a month's "まとめ" link, its 月報 draft
# written into the 月報 file, printed through WebKit's print operation into a PDF file (print
# settings with an output file, no dialog) that holds every day's text, then the open report
# printed the same way by Ctrl+P; and the export's save dialog, GTK's own, writing the file and
# asking before it replaces one.
# Usage: digest_test.sh PAGE_PROBE ARTEFACT_DIR
probe=$1
artefacts=$2
source "$(dirname "$0")/desktop_session.sh"
mkdir -p "$artefacts"
failure_shot=$artefacts/digest-failure.png

pdf=$work/printed.pdf
export PAGE_PROBE_PRINT_TO=$pdf

# A month of the year before, so the test holds on any date: two days, the second carrying
# the first's line.
year=$(($(date +%Y) - 1))
mkdir -p "$data/$year"
printf '継続案件\n設計\n' >"$data/$year/0602-定例.txt"
printf '継続案件\n実装\n' >"$data/$year/0603.txt"
monthly=$data/$year/06-月報.txt

pdf_text() { pdftotext -raw "$pdf" - 2>/dev/null; }
pdf_has() { [ -s "$pdf" ] && pdf_text | grep -qF "$1"; }

start_display
start_probe "$probe"
wait_for_todays_report

link="[...document.querySelectorAll('.month-group')].find((g) => g.textContent.includes('${year}年06月')).querySelector('.month-digest-link')"
ask_page "$link.click(); return true;"
page_waits_for "document.querySelectorAll('#digest .digest-day').length === 2" "the digest did not show the month's two days"
ask_page "return document.getElementById('digest-title').textContent;"
[ "$answer" = "\"${year}年06月\"" ] || fail "the digest's heading: $answer"

ask_page "document.getElementById('btn-digest-draft').click(); return true;"
wait_for 10 test -s "$monthly" || fail "the draft did not reach $monthly"
grep -qF -- '定例' "$monthly" && grep -qF -- '実装' "$monthly" ||
  fail "the 月報 holds: $(cat "$monthly")"
[ "$(grep -c '継続案件' "$monthly")" = 1 ] || fail "the carried line is not there once: $(cat "$monthly")"

ask_page "document.getElementById('btn-print').click(); return true;"
wait_for 30 pdf_has '実装' || fail "the print of the digest did not reach $pdf: $(cat "$work/app.err")"
for text in "$year/06/02" '定例' '継続案件' '設計' "$year/06/03"; do
  pdf_text | grep -qF -- "$text" || fail "the printed digest lacks $text: $(pdf_text)"
done
pdf_text | grep -qF '月報に下書きを追加' && fail "the printed digest shows its controls"
cp "$pdf" "$artefacts/digest-print.pdf"

# Back to today's report, printed from the keyboard.
rm -f "$pdf"
ask_page "document.getElementById('digest-close').click(); return true;"
page_waits_for "document.getElementById('digest').classList.contains('hidden')" "the digest did not close"
focus_editor
xdotool type --delay 20 "printed by keys"
typed_saved() { grep -qF 'printed by keys' "$report"; }
wait_for 10 typed_saved || fail "the typing was not saved: $(cat "$report")"
xdotool key ctrl+p
wait_for 30 pdf_has 'printed by keys' || fail "Ctrl+P did not print the open report: $(pdf_text)"

# The export asks GTK's save dialog, which suggests the period's name.
ask_page "$link.click(); return true;"
page_waits_for "document.querySelectorAll('#digest .digest-day').length === 2" "the digest did not open again"
ask_page "document.getElementById('btn-digest-export').click(); return true;"
dialog_window() { xdotool search --onlyvisible --name '^日報の書き出し先を選択$' 2>/dev/null | head -n1; }
dialog_shown() { [ -n "$(dialog_window)" ]; }
dialog_gone() { [ -z "$(dialog_window)" ]; }
wait_for 15 dialog_shown || fail "no save dialog after 書き出し"
xdotool windowactivate "$(dialog_window)" 2>/dev/null || true
sleep 0.5
xdotool key Return
wait_for_export() {
  exported=$(ls "$HOME"/日報_"$year"0601-"$year"0630.md "$HOME"/Documents/日報_"$year"0601-"$year"0630.md 2>/dev/null | head -n1 || true)
  [ -n "$exported" ]
}
wait_for 10 wait_for_export || fail "the export was not written under $HOME"
head -n1 "$exported" | grep -qF "# 日報 $year/06/01〜$year/06/30" || fail "the export holds: $(cat "$exported")"
wait_for 10 dialog_gone || fail "the save dialog stayed after saving"

# The same name again: GTK asks before replacing it. Declined, the file stays as it was;
# confirmed, it is replaced.
printf 'an older export' >"$exported"
export_again() {
  ask_page "document.getElementById('btn-digest-export').click(); return true;"
  wait_for 15 dialog_shown || fail "no save dialog for the second export"
  xdotool windowactivate "$(dialog_window)" 2>/dev/null || true
  sleep 0.5
  xdotool key Return
  sleep 1
}
export_again
xdotool key Escape
sleep 0.5
xdotool key Escape
wait_for 10 dialog_gone || fail "the save dialog stayed after the replace was declined"
holds "$exported" 'an older export' || fail "a declined replace changed the file: $(cat "$exported")"
export_again
xdotool key Return
exported_again() { head -n1 "$exported" | grep -qF "# 日報 $year/06/01〜$year/06/30"; }
wait_for 10 exported_again || fail "a confirmed replace did not write the export: $(cat "$exported")"

close_app
echo "ok: digest drafted, printed to $artefacts/digest-print.pdf and exported to $exported"
