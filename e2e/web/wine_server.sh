#!/usr/bin/env bash
# The browser suites' server as tomeliq.exe under wine, in place of tomeliq-web:
#   TOMELIQ_WEB=build-windows/tomeliq.exe TOMELIQ_WEB_LAUNCHER='["e2e/web/wine_server.sh"]' node --test ...
# WINEPREFIX must be a throw-away prefix prepared by scripts/test-windows.sh. SIGTERM and SIGINT
# become tomeliq.exe's close request; the status is tomeliq.exe's.
set -u
exe="$1"
shift
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
launcher="$(cd "$(dirname "$exe")" && pwd)/tests/shell/windows/tomeliq_e2e_launcher.exe"
stop_file="$(mktemp -u "${TMPDIR:-/tmp}/tomeliq-e2e-stop-XXXXXX")"
export TOMELIQ_E2E_STOP_FILE="$stop_file"
# What tomeliq.exe would show in a message box goes to stderr, as tomeliq-web's errors do.
export TOMELIQ_MESSAGES_TO_STDERR=1
# wine keeps HOME and XDG_* to itself.
export TOMELIQ_E2E_HOME="$HOME" TOMELIQ_E2E_CONFIG_HOME="${XDG_CONFIG_HOME:-}" TOMELIQ_E2E_DATA_HOME="${XDG_DATA_HOME:-}"
"$wine" "$launcher" "$exe" "$@" &
server=$!
trap 'touch "$stop_file"' TERM INT
# wait returns early when a signal comes; the server then still has to end.
while true; do
  wait "$server"
  status=$?
  kill -0 "$server" 2>/dev/null || break
done
rm -f "$stop_file"
exit "$status"
