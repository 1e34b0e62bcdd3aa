#!/usr/bin/env bash
# Cross-builds the backend (util, store, config, desktop, history, app), the loopback web
# server, tomeliq.exe and their GoogleTest suites for 64-bit Windows with mingw-w64 and runs
# them under wine, in a fresh wine prefix that is removed afterwards. The build lives in
# build-windows/ (WINDOWS_BUILD_DIR to change it).
#   --build-only   build (tomeliq.exe and its zip among the rest) and run nothing
#   --only REGEX   build, then run only the GoogleTest cases whose ctest names match REGEX
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
only=""
if [ "${1:-}" = "--build-only" ]; then build_only=true; fi
if [ "${1:-}" = "--only" ]; then only="${2:?--only needs a pattern}"; fi

build="${WINDOWS_BUILD_DIR:-build-windows}"
jobs="${JOBS:-$(nproc)}"
# The builds' niceness: `make test` lets the tests that run beside them go first.
build_nice=(nice -n "${BUILD_NICENESS:-0}")
toolchain="$PWD/cmake/mingw-w64.cmake"

# Debian installs the 64-bit loader outside PATH.
wine="$(command -v wine64 || true)"
[ -n "$wine" ] || wine="/usr/lib/wine/wine64"
if [ ! -x "$wine" ]; then
  echo "test-windows: wine64 is not installed (make deps installs it)" >&2
  exit 1
fi
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || echo wineserver)"
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "test-windows: x86_64-w64-mingw32-g++-posix is not installed (make deps installs it)" >&2
  exit 1
fi

mkdir -p "$build"
prefix="$(cd "$build" && pwd)/windows-prefix"
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/tomeliq-wine-XXXXXX")"
export WINEPREFIX
# The prefix links the Windows user's Documents and Desktop to $HOME: to a throw-away one, so
# that tomeliq.exe's data folder stays out of the real home.
wine_home="$(mktemp -d "${TMPDIR:-/tmp}/tomeliq-wine-home-XXXXXX")"
export WINEDEBUG=-all
# Wine writes Unix file names in the locale's character set: with none set (LANG unset, as
# `su -` or a minimal container leaves it) no Japanese name could be made, so the run gets a
# UTF-8 one unless it has one already.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then export LC_ALL=C.UTF-8; fi
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
xvfb_pid=""
prefix_made=""
cleanup() {
  # A prefix still being made would write into the folder as it is removed.
  if [ -n "$prefix_made" ]; then wait "$prefix_made" 2>/dev/null || true; fi
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$WINEPREFIX" "$wine_home"
}
trap cleanup EXIT

# Wine creates windows (the tests make folder choosers) only with an X display, and the
# prefix's desktop must start with it: without one, a private Xvfb display for the run.
if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WINEPREFIX/.display" 2>"$WINEPREFIX/.xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$WINEPREFIX/.display" ] && break
    sleep 0.1
  done
  if [ ! -s "$WINEPREFIX/.display" ]; then
    echo "test-windows: Xvfb did not start: $(cat "$WINEPREFIX/.xvfb.log")" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$WINEPREFIX/.display")"
fi

# One wine server for the whole run: starting it afresh for each test costs seconds. The prefix is
# made while GoogleTest, SQLite and the page are fetched and built; the build waits for it, as it
# runs the test programs under wine to list their cases.
(
  export HOME="$wine_home"
  "$wineserver" -p
  "$wine" cmd /c exit >/dev/null 2>&1 || true
  # The default browser that tomeliq.exe falls back to is a program that shows nothing: no test
  # opens a browser on this machine.
  "$wine" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d true /f >/dev/null 2>&1 || true
) &
prefix_made=$!

# GoogleTest for Windows, from the sources Debian's googletest package installs; and
# nlohmann/json, header-only, through a prefix of its own so that the host's /usr/include
# never stands on the cross compiler's path.
if [ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  log="$build/googletest-build.log"
  if ! { cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON &&
         "${build_nice[@]}" cmake --build "$build/googletest" -j "$jobs" --target install; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
mkdir -p "$prefix/include" "$prefix/share/cmake"
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
rm -rf "$prefix/share/cmake/nlohmann_json"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

# SQLite for Windows: Debian builds none for mingw-w64, so its public-domain amalgamation from
# the npm package pinned in scripts/windows-sqlite (cmake/SqliteAmalgamation.cmake). Only the
# C source is used: the package's install scripts never run.
sqlite_inputs=scripts/windows-sqlite
if ! cmp -s "$sqlite_inputs/package-lock.json" "$sqlite_inputs/node_modules/.installed-lock" 2>/dev/null; then
  if ! command -v npm >/dev/null; then
    echo "test-windows: npm is not installed (make deps installs it)" >&2
    exit 1
  fi
  (cd "$sqlite_inputs" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$sqlite_inputs/package-lock.json" "$sqlite_inputs/node_modules/.installed-lock"
fi

# The page that tomeliq.exe embeds, as the Linux build makes it. `make test` has built it already
# (TOMELIQ_PAGE_IS_BUILT=1) and runs this beside other builds that read it, so it stays as it is.
if [ -f frontend/package.json ] && [ "${TOMELIQ_PAGE_IS_BUILT:-}" != 1 ]; then
  if [ ! -d frontend/node_modules ]; then
    echo "test-windows: frontend/node_modules is missing (make deps installs it)" >&2
    exit 1
  fi
  (cd frontend && npm run build --silent)
fi

export HOME="$wine_home"

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTOMELIQ_WINDOWS_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DTOMELIQ_BUILD_SHELLS=ON -DTOMELIQ_BUILD_FRONTEND=OFF -DTOMELIQ_BUILD_BENCH=OFF
wait "$prefix_made"
"${build_nice[@]}" cmake --build "$build" -j "$jobs"
if $build_only; then exit 0; fi

# Cases that check what Windows does differently on purpose; each has a Windows counterpart
# in a *_windows_test.cpp suite (named after the colon).
posix_only=(
  'CleanPath\.NormalisesLexically'                      # "/" paths: CleanPathOnWindows
  'JoinPath\.JoinsAndCleans'                            # "/" paths: JoinPathOnWindows
  'BaseNameAndParent\.SplitAtTheLastSeparator'          # "/" paths: JoinPathOnWindows
  'MakeSummary\.FillsPathsAndDateKeyFromTheArguments'   # "/" paths: StorePathsOnWindows
  'StoreTest\.FirstDailyReportIsCreatedEmptyWithItsFolders'  # modes 0755/0644: NewReportsWithJapaneseTitles...
  'StoreTest\.SaveReplacesTheBytesExactlyAndKeepsTheName'    # chmod 0640: SaveReplacesTheBytesExactlyOnWindows
  'StoreTest\.OpenFailsWhenTheYearFolderCannotBeListed'      # POSIX text "Not a directory": AFileWhereTheYearFolder...
  'StoreTest\.MissingFoldersAreNoneAndAFileInTheWayIsAnError'
  'StoreTest\.ScanOfMissingDataFolderIsEmptyAndOfAFileIsAnError'
  'StoreTest\.ListingFailsWhenTheDataFolderCannotBeListed'
  'StoreTest\.LookupsIgnoreNamesOutsideTheGrammar'      # needs 12-月報.MD beside 12-月報.md
  'StoreTest\.FindsNamesThatAreNotUtf8ByTheirRealBytes' # Windows names are UTF-16, never bad bytes
)
exclude="^($(IFS='|'; echo "${posix_only[*]}"))\$"
if [ -n "$only" ]; then
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "$exclude" -R "$only"
  exit
fi
first_run="$build/Testing/first-run.log"
mkdir -p "$build/Testing"
if ! ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "$exclude" 2>&1 | tee "$first_run"; then
  # Under load, wine now and then fails to start a test program at all: it ends within
  # milliseconds and prints nothing. So each failed case runs once more, one at a time, and must
  # pass then; the first failure stays in the log above. The cases are named from ctest's own
  # list of failures: its test numbers are not the same from one run to the next here.
  failed=$(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]*[0-9][0-9]* - \(.*\) ([A-Za-z ]*)$/\1/p' "$first_run" |
    sed 's/[.[\*^$()+?{|]/\\&/g')
  [ -n "$failed" ] || { echo "test-windows: ctest failed with no failed case named" >&2; exit 1; }
  echo "test-windows: running the failed cases once more, one at a time:" $failed >&2
  ctest --test-dir "$build" --output-on-failure -j 1 -R "^($(echo "$failed" | paste -sd'|'))\$"
fi

# The browser suites in Chromium against tomeliq.exe under wine: the scenarios they run against
# tomeliq-web, where the Windows program behaves alike (e2e/web/wine_server.sh starts it on
# each test's throw-away home).
# Left out: connections, whose caps come from prlimit's Linux descriptor limit.
# Each suite has homes and a Chromium of its own and asks its own tomeliq.exe to close, so three
# run at once, the longest first.
wine_browser_suites=(editing outside_changes security page history encodings digest calendar search)
if command -v node >/dev/null && [ -d e2e/node_modules ]; then
  build_path="$(cd "$build" && pwd)"
  echo "test-windows: the browser suites against tomeliq.exe under wine:" "${wine_browser_suites[@]}"
  (cd e2e && TOMELIQ_WEB_KIND=windows TOMELIQ_WEB="$build_path/tomeliq.exe" \
     TOMELIQ_WEB_LAUNCHER="[\"$PWD/web/wine_server.sh\"]" TOMELIQ_E2E_ARTEFACTS="$build_path/e2e/web" \
     node --test --test-concurrency=3 $(printf 'web/%s.test.mjs ' "${wine_browser_suites[@]}"))
else
  echo "test-windows: node or e2e/node_modules missing: the browser suites against tomeliq.exe did not run" >&2
  exit 1
fi
