#!/usr/bin/env bash
# --version, --help and an unknown option, for both programs; none of them needs a display.
# Usage: command_line_test.sh TOMELIQ TOMELIQ_WEB VERSION
set -uo pipefail
declare -A program=([tomeliq]=$1 [tomeliq-web]=$2)
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
failures=0
checks=0

# name|arguments|status|stdout's first line|stderr (the whole of it)
cases=(
  "tomeliq|--version|0|tomeliq $version|"
  "tomeliq|--help|0|Usage: tomeliq [--help] [--version]|"
  "tomeliq|-h|0|Usage: tomeliq [--help] [--version]|"
  "tomeliq|--bogus|2||Error: unknown option '--bogus' (usage: tomeliq [--help] [--version])"
  "tomeliq|--versio|2||Error: unknown option '--versio' (usage: tomeliq [--help] [--version])"
  "tomeliq-web|--version|0|tomeliq-web $version|"
  "tomeliq-web|--help|0|Usage: tomeliq-web [--port N] [--no-open] [--help] [--version]|"
  "tomeliq-web|--no-open --help|0|Usage: tomeliq-web [--port N] [--no-open] [--help] [--version]|"
  "tomeliq-web|--bogus|2||Error: unknown option '--bogus' (usage: tomeliq-web [--port N] [--no-open] [--help] [--version])"
  "tomeliq-web|--port 70000|2||Error: invalid port '70000'"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name args want_status want_out want_err <<<"$entry"
  checks=$((checks + 1))
  # shellcheck disable=SC2086 # the arguments are split on purpose
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "${program[$name]}" $args >"$work/out" 2>"$work/err"
  status=$?
  first_out=$(head -n 1 "$work/out")
  err=$(cat "$work/err")
  if [ "$status" != "$want_status" ] || [ "$first_out" != "$want_out" ] || [ "$err" != "$want_err" ]; then
    echo "FAIL $name $args: status $status (want $want_status), stdout '$first_out' (want '$want_out'), stderr '$err' (want '$want_err')"
    failures=$((failures + 1))
  fi
done

# The help names every option it takes and says where the settings are.
for name in tomeliq tomeliq-web; do
  checks=$((checks + 1))
  help=$("${program[$name]}" --help)
  for option in --help --version config.json; do
    if [[ "$help" != *"$option"* ]]; then
      echo "FAIL $name --help does not mention $option"
      failures=$((failures + 1))
    fi
  done
done

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
