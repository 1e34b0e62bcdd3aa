#!/usr/bin/env bash
# Installs what the build and the tests need and is missing; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libutf8proc-dev libfontconfig-dev libsqlite3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  chromium xvfb xdotool openbox wmctrl x11-utils imagemagick poppler-utils
  fonts-ipafont-gothic fonts-noto-color-emoji
  node-acorn node-cjs-module-lexer node-undici
  dpkg-dev file librsvg2-bin man-db desktop-file-utils appstream lintian dbus
  fcitx5 fcitx5-mozc fcitx5-frontend-gtk3 dbus-daemon
  g++-mingw-w64-x86-64-posix wine64
)
# The benchmarks' peers, needed only to run them: `install-deps.sh --bench`.
if [ "${1:-}" = "--bench" ]; then packages+=(ripgrep); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Debian's own Node unless another one is on PATH; the three node-* packages above let
# scripts/test-node18.sh run Debian 12's Node 18 beside any other.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm);
elif ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

./scripts/check-node.sh

# The page's npm packages, only when the lock file changed since the last install.
for dir in frontend e2e; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.installed-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
    (cd "$dir" && npm ci --no-audit --no-fund)
    cp "$dir/package-lock.json" "$stamp"
  fi
done
