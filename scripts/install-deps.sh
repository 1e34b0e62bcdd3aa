#!/usr/bin/env bash
# Installs what is missing and is safe to run again. With no option: what building and running
# the window need (`make run`). Options add sets:
#   --test     the test tools as well (`make test`): GoogleTest, Chromium, Xvfb, the package
#              checkers, the input method, the Japanese locale, mingw-w64 and wine
#   --bench    the benchmarks' peers and Google Benchmark (`make bench`)
#   --fresh-root  mmdebstrap, for scripts/fresh-debian-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

want_test=false
want_bench=false
want_root=false
for arg in "$@"; do
  case "$arg" in
    --test) want_test=true ;;
    --bench) want_bench=true ;;
    --fresh-root) want_root=true ;;
    *) echo "install-deps.sh: unknown option $arg (--test, --bench, --fresh-root)" >&2; exit 2 ;;
  esac
done

# Building and running: the compiler, the libraries, the icon's converter for the install
# rules, and a Japanese font with the emoji one so that the window shows reports on a bare system.
packages=(
  cmake g++ make pkg-config
  nlohmann-json3-dev libutf8proc-dev libfontconfig-dev libsqlite3-dev node-llhttp
  libgtk-3-dev libwebkit2gtk-4.1-dev
  librsvg2-bin
  fonts-ipafont-gothic fonts-noto-color-emoji
)
if $want_test; then
  packages+=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    chromium xvfb xdotool openbox wmctrl x11-utils imagemagick poppler-utils
    node-acorn node-cjs-module-lexer node-undici
    dpkg-dev file man-db desktop-file-utils appstream lintian dbus
    fcitx5 fcitx5-mozc fcitx5-frontend-gtk3 dbus-daemon
    python3-pyatspi at-spi2-core
    g++-mingw-w64-x86-64-posix wine64
    locales
  )
fi
# The benchmarks' peers, needed only to run them.
if $want_bench; then packages+=(libbenchmark-dev ripgrep); fi
if $want_root; then packages+=(mmdebstrap xvfb xdotool imagemagick); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Debian's own Node unless another one is on PATH; the three node-* packages of the test set
# let scripts/test-node18.sh run Debian 12's Node 18 beside any other.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm);
elif ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The window is tested under a Japanese locale as well as C.UTF-8.
if $want_test && ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  echo "Generating the locale ja_JP.UTF-8"
  $sudo sed -i 's/^# *\(ja_JP\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen
fi

./scripts/check-node.sh

# The page's npm packages, only when the lock file changed since the last install; the
# browser tests' own only for the test set.
dirs=(frontend)
if $want_test; then dirs+=(e2e); fi
for dir in "${dirs[@]}"; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.installed-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
    (cd "$dir" && npm ci --no-audit --no-fund)
    cp "$dir/package-lock.json" "$stamp"
  fi
done
