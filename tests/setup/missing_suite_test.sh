#!/usr/bin/env bash
# The configure step fails, naming the folder, when a test suite's folder is gone.
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tar -C "$src" --exclude=node_modules -cf - CMakeLists.txt cmake src tests e2e | tar -C "$work" -xf -
options=(-DTOMELIQ_BUILD_FRONTEND=OFF -DTOMELIQ_BUILD_SHELLS=OFF -DTOMELIQ_BUILD_BENCH=OFF)

# With every folder there, this cut-down tree configures; the failure below is the missing folder's.
if ! cmake -S "$work" -B "$work/whole" "${options[@]}" >"$work/whole.log" 2>&1; then
  cat "$work/whole.log"
  echo "FAIL: the complete tree did not configure"
  exit 1
fi

rm -rf "$work/tests/store"
if cmake -S "$work" -B "$work/cut" "${options[@]}" >"$work/cut.log" 2>&1; then
  echo "FAIL: configured without tests/store"
  exit 1
fi
if ! grep -q "tests/store/CMakeLists.txt is missing" "$work/cut.log"; then
  cat "$work/cut.log"
  echo "FAIL: the configure error does not name tests/store"
  exit 1
fi
echo "configure stops on a missing suite folder: passed"
