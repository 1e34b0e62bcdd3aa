#!/usr/bin/env bash
# check-node.sh against stand-in `node` and `npm` commands of several versions.
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# version of the stand-in node ("" = no node), with npm?, expected status, expected text
cases=(
  "18.20.4|yes|0|"
  "18.0.0|yes|0|"
  "20.20.2|yes|0|"
  "24.1.0|yes|0|"
  "16.20.2|yes|1|Node.js 16.20.2 at $work/bin/node is too old: the page's tools need Node.js 18 or newer; on Debian 12: sudo apt-get install nodejs npm"
  "12.22.12|yes|1|Node.js 12.22.12 at"
  "garbage|yes|1|Node.js garbage at"
  "|no|1|No Node.js on PATH: the page's tools need Node.js 18 or newer"
  "20.20.2|no|1|Node.js 20.20.2 has no npm beside it"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r version with_npm want_status want_text <<<"$entry"
  rm -rf "$work/bin" && mkdir -p "$work/bin"
  for tool in bash dirname; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
  if [ -n "$version" ]; then
    printf '#!/bin/sh\necho %s\n' "$version" >"$work/bin/node"
    chmod +x "$work/bin/node"
  fi
  if [ "$with_npm" = yes ]; then
    printf '#!/bin/sh\necho 9.2.0\n' >"$work/bin/npm"
    chmod +x "$work/bin/npm"
  fi
  out=$(PATH="$work/bin" bash "$check" 2>&1)
  status=$?
  lines=$(printf '%s' "$out" | grep -c '' || true)
  if [ "$status" != "$want_status" ]; then
    echo "FAIL node '$version' npm $with_npm: status $status, wanted $want_status ($out)"
    failures=$((failures + 1))
  elif [ -z "$want_text" ] && [ -n "$out" ]; then
    echo "FAIL node '$version' npm $with_npm: printed '$out', wanted nothing"
    failures=$((failures + 1))
  elif [ -n "$want_text" ] && { [ "$lines" != 1 ] || [[ "$out" != *"$want_text"* ]]; }; then
    echo "FAIL node '$version' npm $with_npm: printed '$out', wanted one line with '$want_text'"
    failures=$((failures + 1))
  fi
done

echo "$((${#cases[@]} - failures)) passed, $failures failed"
[ "$failures" = 0 ]
