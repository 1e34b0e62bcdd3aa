#!/usr/bin/env bash
# The .deb that `make package` makes, built afresh into a temporary folder: exactly the intended
# files, Depends from dpkg-shlibdeps, the Recommends, a clean lintian, a valid desktop entry and
# AppStream file, icons of the right sizes, manual pages that render; and `cmake --install`
# putting the same files under a prefix. Usage: deb_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

id=jp.brivane.Tomeliq
expected=(
  usr/bin/tomeliq
  usr/bin/tomeliq-web
  usr/share/applications/$id.desktop
  usr/share/doc/tomeliq/changelog.gz
  usr/share/doc/tomeliq/copyright
  usr/share/icons/hicolor/128x128/apps/$id.png
  usr/share/icons/hicolor/256x256/apps/$id.png
  usr/share/icons/hicolor/48x48/apps/$id.png
  usr/share/icons/hicolor/scalable/apps/$id.svg
  usr/share/man/man1/tomeliq-web.1.gz
  usr/share/man/man1/tomeliq.1.gz
  usr/share/metainfo/$id.metainfo.xml
)
want_list=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack did not make the package"
  exit 1
fi
deb=$work/out/tomeliq_${version}_amd64.deb
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no $deb"; exit 1; }

dpkg-deb -x "$deb" "$work/root"
got_list=$(cd "$work/root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
[ "$got_list" = "$want_list" ] || fail "the package holds:"$'\n'"$got_list"$'\n'"instead of:"$'\n'"$want_list"
empty_dirs=$(cd "$work/root" && find . -type d -empty)
[ -z "$empty_dirs" ] || fail "empty folders in the package: $empty_dirs"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libgtk-3-0 libwebkit2gtk-4.1-0 libstdc++6; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
# A Japanese font is a dependency, as alternatives; dpkg-shlibdeps' libraries stay beside it.
[[ ", $depends," == *", fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic,"* ]] \
  || fail "Depends lacks the Japanese font alternatives: $depends"
for lib in libglib2.0-0; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib (GIO): $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" == *fonts-noto-color-emoji* ]] || fail "Recommends lacks the emoji font: $recommends"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is $(dpkg-deb -f "$deb" Version), not $version"

# Errors fail; warnings are shown for whoever reads the log.
if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
fi
grep -v 'root privileges' "$work/lintian.log" || true

desktop=$work/root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop.log")"
for line in "Categories=Office;TextEditor;" "StartupWMClass=Tomeliq" "Icon=$id" "Exec=tomeliq"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
for key in "Name[ja]" "Comment[ja]" Name Comment; do
  awk -v key="$key" 'index($0, key "=") == 1 && length($0) > length(key) + 1 { found = 1 } END { exit !found }' \
    "$desktop" || fail "the desktop entry has no $key"
done

metainfo=$work/root/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || fail "appstreamcli: $(cat "$work/appstream.log")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's releases lack $version"
grep -q "<caption>" "$metainfo" || fail "the metainfo's screenshot has no caption"

for size in 48 128 256; do
  got=$(identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" 2>&1)
  [ "$got" = "${size}x${size}" ] || fail "the ${size}px icon is $got"
done

for page in tomeliq tomeliq-web; do
  man_page=$work/root/usr/share/man/man1/$page.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man_page" 2>/dev/null | grep -q -- '--version' || fail "man $page does not show --version"
  # Where the user's files are, and what moves them.
  shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man_page" 2>/dev/null)
  for text in FILES ENVIRONMENT .config/Brivane/config.json .local/share/Brivane/history.sqlite3 \
      Documents/DailyReport XDG_CONFIG_HOME XDG_DATA_HOME; do
    grep -qF -- "$text" <<<"$shown" || fail "man $page does not show $text"
  done
done

if cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  installed=$(cd "$work/prefix" && find . \( -type f -o -type l \) | sed 's|^\./|usr/|' | LC_ALL=C sort)
  [ "$installed" = "$want_list" ] || fail "cmake --install put:"$'\n'"$installed"
else
  fail "cmake --install: $(cat "$work/install.log")"
fi

echo "$([ "$failures" = 0 ] && echo 1 || echo 0) passed, $([ "$failures" = 0 ] && echo 0 || echo 1) failed"
[ "$failures" = 0 ]
