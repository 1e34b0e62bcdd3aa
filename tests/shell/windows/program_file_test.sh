#!/usr/bin/env bash
# tomeliq.exe as a file and the zip that carries it: a GUI program that imports only DLLs of
# Windows itself, with its manifest, version and icon; the zip with the program and its README.
#   program_file_test.sh <tomeliq.exe> <zip> <version>
set -euo pipefail
exe="$1" zip="$2" version="$3"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

headers="$(x86_64-w64-mingw32-objdump -p "$exe")"
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI program (a console window would open)"

# Anything outside this list would have to travel beside the program (libstdc++-6.dll,
# libwinpthread-1.dll, ...), which the zip does not.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|ws2_32|bcrypt|msvcrt|normaliz|shlwapi|comctl32|comdlg32|api-ms-win-[a-z0-9-]+)\.dll$'
imports="$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)"
[ -n "$imports" ] || fail "no imports read from $exe"
while read -r dll; do
  [ -z "$dll" ] || grep -Eq "$system_dlls" <<<"$dll" || fail "imports $dll, which Windows does not have"
done <<<"$imports"

# windres reads the program's resources back as a script, quotes doubled.
resources="$(x86_64-w64-mingw32-windres -J coff -O rc -i "$exe" 2>/dev/null | grep -v '^  0x' || true)"
for want in 'activeCodePage[^>]*>UTF-8<' 'dpiAwareness[^>]*>PerMonitorV2<' 'Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' \
            "VALUE \"ProductVersion\", \"$version\"" "VALUE \"OriginalFilename\", \"tomeliq.exe\""; do
  grep -Eq "$want" <<<"$resources" || fail "resources lack $want"
done
[ "$(grep -c 'RT_MANIFEST' <<<"$resources")" = 1 ] || fail "not exactly one manifest"
grep -Eq '^1 14 /\* RT_GROUP_ICON \*/' <<<"$resources" || fail "no icon"

listing="$(unzip -Z1 "$zip")"
expected="Tomeliq-$version-windows-x64/
Tomeliq-$version-windows-x64/README.txt
Tomeliq-$version-windows-x64/tomeliq.exe"
[ "$(sort <<<"$listing" | sed '/^$/d')" = "$expected" ] || fail "zip holds: $listing"
unzip -p "$zip" "Tomeliq-$version-windows-x64/tomeliq.exe" | cmp -s - "$exe" || fail "the zip's tomeliq.exe is not the one built"
readme="$(unzip -p "$zip" "Tomeliq-$version-windows-x64/README.txt")"
for want in tomeliq.exe 'Microsoft Edge' 'AppData%\Brivane\config.json'; do
  grep -Fq "$want" <<<"$readme" || fail "README lacks $want"
done
iconv -f UTF-8 -t UTF-8 <<<"$readme" >/dev/null || fail "README is not UTF-8"

[ "$failures" -eq 0 ] || exit 1
echo "ok: $(basename "$exe") imports $(tr '\n' ' ' <<<"$imports")"
