#!/usr/bin/env bash
# Stops the set-up with one line when the Node on PATH is too old for the page's tools
# (Vite 6, Vitest 3, happy-dom 17, playwright-core 1.61 need Node 18 or newer).
set -uo pipefail
needed=18

if ! command -v node >/dev/null 2>&1; then
  echo "No Node.js on PATH: the page's tools need Node.js $needed or newer; on Debian 12: sudo apt-get install nodejs npm" >&2
  exit 1
fi
found=$(node -p 'process.versions.node' 2>/dev/null) || found=unknown
major=${found%%.*}
if ! [[ "$major" =~ ^[0-9]+$ ]] || [ "$major" -lt "$needed" ]; then
  echo "Node.js $found at $(command -v node) is too old: the page's tools need Node.js $needed or newer; on Debian 12: sudo apt-get install nodejs npm, or put a newer Node.js first on PATH" >&2
  exit 1
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "Node.js $found has no npm beside it: the page's tools are installed with npm; on Debian 12: sudo apt-get install npm" >&2
  exit 1
fi
