#!/usr/bin/env bash
# Pictures for people to look at, not tests: the main window listing and
# searching, its message boxes, the Manage Databases and Add/Edit Snippet
# dialogs, the code view and the About box, each drawn by the program's own
# code under Wine on a private display.
#   scripts/take-screenshots.sh [FOLDER]   (default build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/screenshots}" && cd "${1:-$root/build/screenshots}" && pwd)
export TALLIX_BUILD_DIR=$root/build
tests=$root/build/win64/tests
"$root/scripts/wine-run.sh" "$tests/take_screenshots.exe" "$out"
# The About box test leaves its picture when a folder is given.
TALLIX_SCREENSHOT_DIR=$out "$root/scripts/wine-run.sh" "$tests/help_about_test.exe" \
  --gtest_filter='*AboutBoxLineByLine*' >/dev/null
ls "$out"
