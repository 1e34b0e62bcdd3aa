#!/usr/bin/env bash
# Builds, type-checks and tests the page under Debian 12's own Node 18, the one a fresh Debian 12
# machine gets. That Node is unpacked into a throw-away folder and put first on PATH; the
# machine's Node and the build's node_modules stay as they are. The browser suites run once,
# under the machine's Node: they drive Chromium and the backend, and the Node that runs them
# changes nothing the user gets.
# Usage: test-node18.sh <source dir>
# Exit 77 (skipped) when Debian's Node 18 packages cannot be had here.
set -euo pipefail

src=$(cd "$1" && pwd)
skip=77

work=$(mktemp -d "${TMPDIR:-/tmp}/tomeliq-node18.XXXXXX")
trap 'rm -rf "$work"' EXIT

skip_because() {
  echo "SKIPPED: Debian's Node 18 cannot be had here: $*"
  exit $skip
}

# Debian's Node loads these from /usr/share/nodejs instead of carrying its own copies.
for p in node-acorn node-cjs-module-lexer node-undici; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    skip_because "package $p is not installed (scripts/install-deps.sh installs it)"
  fi
done

# The newest Node 18 in apt's lists: bookworm's, or its security update.
version=$(apt-cache madison nodejs 2>/dev/null | awk -F'|' '{gsub(/ /, "", $2); print $2}' |
  grep '^18\.' | sort -V | tail -n 1 || true)
[ -n "$version" ] || skip_because "apt knows no nodejs 18.x (run apt-get update)"

mkdir -p "$work/debs" "$work/root"
chmod 755 "$work" "$work/debs" # apt's download user writes here
if ! (cd "$work/debs" && apt-get download "nodejs=$version" "libnode108=$version") >"$work/download.log" 2>&1; then
  skip_because "apt-get download nodejs=$version libnode108=$version failed: $(tail -n 1 "$work/download.log")"
fi
for deb in "$work"/debs/*.deb; do dpkg -x "$deb" "$work/root"; done

export PATH="$work/root/usr/bin:$PATH"
export LD_LIBRARY_PATH="$work/root/usr/lib/x86_64-linux-gnu${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
if ! found=$(node --version 2>"$work/node.log"); then
  skip_because "the unpacked node does not start: $(tail -n 1 "$work/node.log")"
fi
case "$found" in
  v18.*) ;;
  *) echo "FAILED: expected Node 18 first on PATH, found $found"; exit 1 ;;
esac
echo "Node $found from Debian's nodejs $version, npm $(npm --version 2>/dev/null)"

# A copy without node_modules and dist, so npm ci starts as on a fresh checkout.
tar -C "$src" --exclude=node_modules --exclude=dist -cf - frontend | tar -C "$work" -xf -

step() {
  echo "== $*"
  "$@"
}

cd "$work/frontend"
step npm ci --no-audit --no-fund
step npm run build
step npm test
step npm run typecheck
echo "The page's build and tests passed under Node $found"
