#!/usr/bin/env bash
# Makes the project's Wine prefix once (under a lock, since tests may start
# together): Courier New is mapped to Liberation Mono so code shows in a
# fixed-pitch face, as it does on Windows (wine-fonts.reg, which the Debian
# package's launcher gives its users' prefixes too), and the selection
# colour that the end-to-end test looks for is set (wine-test-colours.reg,
# for the tests' prefix only).
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
mkdir -p "$TALLIX_BUILD_DIR"
exec 9>"$TALLIX_BUILD_DIR/wineprefix.lock"
flock 9
# Bump when the prefix's settings below change, so old prefixes are made anew.
version=5
if [ "$(cat "$WINEPREFIX/.tallix-ready" 2>/dev/null)" != "$version" ]; then
  rm -rf "$WINEPREFIX"
  DISPLAY= wineboot -i >/dev/null 2>&1 || true
  DISPLAY= wine regedit "$(dirname "$0")/wine-fonts.reg" >/dev/null 2>&1
  DISPLAY= wine regedit "$(dirname "$0")/wine-test-colours.reg" >/dev/null 2>&1
  wineserver -w
  echo "$version" >"$WINEPREFIX/.tallix-ready"
fi
