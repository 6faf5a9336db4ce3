#!/usr/bin/env bash
# Runs every test: the native ones (the driver) and the Windows ones under
# wine64, then prints one closing line for both.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0
ctest --test-dir build/native --output-on-failure -j "$jobs" || status=1
ctest --test-dir build/win64 --output-on-failure -j "$jobs" || status=1
# Sum the GoogleTest cases of both runs for one closing line.
logs="build/native/Testing/Temporary/LastTest.log build/win64/Testing/Temporary/LastTest.log"
passed=$(cat $logs 2>/dev/null | grep -E '^\[  PASSED  \] [0-9]+ test' | awk '{s+=$4} END {print s+0}')
failed=$(cat $logs 2>/dev/null | grep -E '^\[  FAILED  \] [0-9]+ test' | awk '{s+=$4} END {print s+0}')
echo
echo "$passed passed, $failed failed"
exit $status
