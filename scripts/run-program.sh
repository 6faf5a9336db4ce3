#!/usr/bin/env bash
# Starts the Windows program under Wine on a sample database: on $DISPLAY
# when there is one, otherwise on a private Xvfb display, leaving a
# screenshot in build/screenshot.png and ending the program after it.
#   scripts/run-program.sh SAMPLE.mdb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sample=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
program=$root/build/win64/bin/Tallix.exe
"$root/scripts/prepare-settings.sh" "$root/build/win64/bin/Tallix.ini" "$sample"

if [ -n "${DISPLAY:-}" ]; then
  . "$root/scripts/wine-env.sh"
  "$root/scripts/wine-prefix.sh"
  cd "$(dirname "$program")"
  exec wine "$program"
fi
shot=$root/build/screenshot.png
TALLIX_SCREENSHOT=$shot TALLIX_SCREENSHOT_DELAY=${TALLIX_SCREENSHOT_DELAY:-6} TALLIX_RUN_SECONDS=1 \
  "$root/scripts/wine-run.sh" "$program" || true
echo "No display: the program ran on a private one; what it showed is in $shot"
