#!/usr/bin/env bash
# Runs one Windows program under wine64 on a private Xvfb display and in a
# private copy of the project's Wine prefix (hard links, made in a moment),
# both made and removed by this run: runs side by side never share a
# wineserver, and none leaves a server, a display or a prefix behind.
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
# TALLIX_SCREENSHOT=FILE.png takes a screenshot of the display after
# TALLIX_SCREENSHOT_DELAY seconds (default 4) and leaves the program running
# until it ends by itself or TALLIX_RUN_SECONDS pass.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
"$here/wine-prefix.sh"

program=$1; shift
progdir=$(cd "$(dirname "$program")" && pwd)
program=$progdir/$(basename "$program")
export WINEPATH="Z:${TALLIX_BUILD_DIR//\//\\}\\win64\\bin"
export TALLIX_PROGRAM_DIR=${TALLIX_PROGRAM_DIR:-$TALLIX_BUILD_DIR/win64/bin}

runs=$TALLIX_BUILD_DIR/wine-runs
mkdir -p "$runs"
run_prefix=$(mktemp -d "$runs/prefix.XXXXXX")
cp -al "$WINEPREFIX/." "$run_prefix/"
for reg in system.reg user.reg userdef.reg; do
  cp --remove-destination "$WINEPREFIX/$reg" "$run_prefix/$reg"
done
# A private display has no window manager: unmanaged windows spare Wine its
# two-second wait for one whenever a shown window is destroyed.
printf '\n[Software\\\\Wine\\\\X11 Driver]\n"Managed"="N"\n' >>"$run_prefix/user.reg"
export WINEPREFIX=$run_prefix

fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$fdfile")"
rm -f "$fdfile"

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$run_prefix"
}
trap cleanup EXIT

if [ -n "${TALLIX_SCREENSHOT:-}" ]; then
  (cd "$progdir" && wine "$program" "$@") &
  pid=$!
  sleep "${TALLIX_SCREENSHOT_DELAY:-4}"
  import -window root "$TALLIX_SCREENSHOT" && echo "Screenshot: $TALLIX_SCREENSHOT"
  if [ -n "${TALLIX_RUN_SECONDS:-}" ]; then
    ( sleep "$TALLIX_RUN_SECONDS"; kill "$pid" 2>/dev/null ) & waiter=$!
    wait "$pid"; rc=$?; kill "$waiter" 2>/dev/null
  else
    wait "$pid"; rc=$?
  fi
else
  (cd "$progdir" && wine "$program" "$@")
  rc=$?
fi
exit $rc
