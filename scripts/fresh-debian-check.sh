#!/usr/bin/env bash
# What a new user's first hour looks like: a minimal Debian 12 root made with mmdebstrap, with
# only git, make and sudo added (the README's first step), the repository cloned into an
# ordinary user's home, then `make run` (the window must open on a display of ours, and none of
# the test tools may have come with it) and `make test`. Prints the packages each step installed
# and how long it took. Slow (the test set is about a thousand packages and the whole suite
# runs): not part of `make test`; run it by hand, as root, on a machine with Debian's mirror.
#   scripts/fresh-debian-check.sh [--run-only]   (--run-only stops after `make run`)
#   scripts/fresh-debian-check.sh --package DEB  (instead: the .deb installed without its
#       recommends; the window must show Japanese and its folder button must reach a stand-in
#       file manager through GIO, with no xdg-utils installed)
# Environment: JOBS (default 6) for the build and the tests; KEEP_ROOT=1 keeps the root folder;
# OUT_DIR (default /tmp/tomeliq-fresh-debian) gets the logs and the window's screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
run_only=false
deb=""
[ "${1:-}" = "--run-only" ] && run_only=true
if [ "${1:-}" = "--package" ]; then deb=$(realpath "${2:?--package needs the .deb}"); fi
jobs="${JOBS:-6}"
[ "$(id -u)" = 0 ] || { echo "fresh-debian-check: needs root (mmdebstrap, mounts, chroot)" >&2; exit 1; }
./scripts/install-deps.sh --fresh-root

work=$(mktemp -d "${TMPDIR:-/tmp}/tomeliq-fresh-XXXXXX")
out=${OUT_DIR:-/tmp/tomeliq-fresh-debian}
mkdir -p "$out"
root=$work/root
xvfb=""
mounted=()
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  if [ "${KEEP_ROOT:-}" = 1 ]; then echo "root kept in $root"; else rm -rf "$work"; fi
}
trap cleanup EXIT
say() { printf '%s fresh-debian-check: %s\n' "$(date -u +%H:%M:%S)" "$*"; }
packages_in_root() { chroot "$root" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed'; }

say "making a minimal Debian 12 root in $root"
start=$SECONDS
mmdebstrap --variant=minbase --include=git,make,sudo,ca-certificates bookworm "$root" \
  "deb http://deb.debian.org/debian bookworm main" \
  "deb http://deb.debian.org/debian bookworm-updates main" \
  "deb http://deb.debian.org/debian-security bookworm-security main" >"$work/mmdebstrap.log" 2>&1 \
  || { tail -20 "$work/mmdebstrap.log"; exit 1; }
base=$(packages_in_root)
say "root made in $((SECONDS - start)) s with $base packages"

for fs in proc sys dev dev/pts; do
  mkdir -p "$root/$fs"
  case $fs in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sys "$root/sys" ;;
    dev) mount --bind /dev "$root/dev" ;;
    dev/pts) mount --bind /dev/pts "$root/dev/pts" ;;
  esac
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A network that inspects TLS with a certificate of its own (as the README's troubleshooting
# says): the root trusts what this machine trusts, and npm's Node is told so.
extra_ca=""
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >/dev/null
  extra_ca=/etc/ssl/certs/ca-certificates.crt
fi

# An ordinary user who may use sudo, as on a desktop; the clone is of what is committed here.
chroot "$root" useradd --create-home --shell /bin/bash tester
echo 'tester ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/tester"
git clone --quiet --no-hardlinks "$PWD" "$root/home/tester/tomeliq"
chroot "$root" chown -R tester:tester /home/tester/tomeliq

# A display of ours, shared with the root through its socket folder.
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounted+=("$root/tmp/.X11-unix")
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"
as_tester() {
  chroot "$root" runuser -u tester -- env -i HOME=/home/tester USER=tester PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 DISPLAY="$display" JOBS="$jobs" ${extra_ca:+NODE_EXTRA_CA_CERTS=$extra_ca} \
    bash -c "cd ~/tomeliq && $1"
}

if [ -n "$deb" ]; then
  say "the package without its recommends"
  cp "$deb" "$root/tmp/tomeliq.deb"
  start=$SECONDS
  { chroot "$root" apt-get update &&
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends /tmp/tomeliq.deb; } \
    >"$out/package-install.log" 2>&1 || { tail -20 "$out/package-install.log"; exit 1; }
  say "installed in $((SECONDS - start)) s; $(( $(packages_in_root) - base )) packages"
  if chroot "$root" dpkg-query -W -f='${Status}' xdg-utils 2>/dev/null | grep -q 'install ok installed'; then
    echo "FAIL: xdg-utils came with the package"; exit 1
  fi
  # A stand-in file manager, the tester's default for folders, as GIO finds it.
  home=$root/home/tester
  mkdir -p "$home/.local/share/applications" "$home/.config"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$HOME/opened"\n' >"$home/standin"
  chmod 755 "$home/standin"
  printf '[Desktop Entry]\nType=Application\nName=Stand-in\nExec=/home/tester/standin %%u\nMimeType=inode/directory;\n' \
    >"$home/.local/share/applications/standin.desktop"
  printf '[Default Applications]\ninode/directory=standin.desktop\n' >"$home/.config/mimeapps.list"
  chroot "$root" chown -R tester:tester /home/tester
  chroot "$root" runuser -u tester -- env -i HOME=/home/tester PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$display" \
    /usr/bin/tomeliq >"$out/package-app.log" 2>&1 &
  window=""
  for _ in $(seq 60); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Tomeliq$' 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    sleep 1
  done
  [ -n "$window" ] || { cat "$out/package-app.log"; echo "FAIL: the installed program opened no window"; exit 1; }
  sleep 4
  DISPLAY=$display import -window root "$out/package-window.png"
  # The folder button, at the sidebar's top right of the 1120x760 window.
  DISPLAY=$display xdotool mousemove --window "$window" 208 29 click 1
  for _ in $(seq 50); do [ -s "$home/opened" ] && break; sleep 0.2; done
  opened=$(cat "$home/opened" 2>/dev/null || true)
  app_pid=$(DISPLAY=$display xdotool getwindowpid "$window")
  kill -TERM "$app_pid"
  case "$opened" in
    /home/tester/Documents/DailyReport|file:///home/tester/Documents/DailyReport) say "the folder button opened $opened" ;;
    *) echo "FAIL: the stand-in file manager got '$opened' ($out/package-app.log)"; exit 1 ;;
  esac
  say "screenshot of the installed window: $out/package-window.png"
  exit 0
fi

say "make run"
start=$SECONDS
as_tester "make run" >"$out/make-run.log" 2>&1 &
make_pid=$!
window=""
for _ in $(seq 3600); do
  window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Tomeliq$' 2>/dev/null | head -n1) || true
  [ -n "$window" ] && break
  kill -0 "$make_pid" 2>/dev/null || break
  sleep 1
done
[ -n "$window" ] || { grep -m5 -B2 -A5 -E 'error|Error|ERR!' "$out/make-run.log"; echo "FAIL: make run opened no window ($out/make-run.log)"; exit 1; }
run_seconds=$((SECONDS - start))
sleep 5
DISPLAY=$display import -window root "$out/make-run.png"
# No window manager here: the window is ended as a logout ends it, which saves and closes.
app_pid=$(DISPLAY=$display xdotool getwindowpid "$window")
kill -TERM "$app_pid"
wait "$make_pid" || true
after_run=$(packages_in_root)
say "make run: window after ${run_seconds} s; $((after_run - base)) packages installed (screenshot $out/make-run.png)"
unwanted=()
for p in wine64 g++-mingw-w64-x86-64-posix chromium lintian fcitx5 libgtest-dev; do
  if chroot "$root" dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then unwanted+=("$p"); fi
done
[ ${#unwanted[@]} -eq 0 ] || { echo "FAIL: make run installed ${unwanted[*]}"; exit 1; }
$run_only && exit 0

say "make test"
start=$SECONDS
status=0
as_tester "make test" >"$out/make-test.log" 2>&1 || status=$?
after_test=$(packages_in_root)
summary=$(grep -E 'tests passed|tests failed' "$out/make-test.log" | tr '\n' ';' || true)
say "make test: status $status after $((SECONDS - start)) s; $((after_test - after_run)) more packages; $summary"
exit "$status"
