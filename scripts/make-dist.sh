#!/usr/bin/env bash
# Packs both program folders (x86_64 and i686) into zip files in build/dist.
# A settings file left by a run is the user's, not the program's: left out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/build/dist
mkdir -p "$dist"
for arch in win64 win32; do
  bin=$root/build/$arch/bin
  out=$dist/Tallix-$arch.zip
  rm -f "$out"
  (cd "$bin" && zip -q -r "$out" . -x '*.ini')
  echo "$out"
done
