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
  # What every zip must carry: the program, its help and the licence texts.
  for f in Tallix.exe Scilexer.DLL template.tdb TALLIX.chm help/index.html help/contents.html \
           License.txt License-Scintilla.txt License-template.txt; do
    [ -f "$bin/$f" ] || { echo "make-dist: $bin/$f is missing" >&2; exit 1; }
  done
  rm -f "$out"
  (cd "$bin" && zip -q -r "$out" . -x '*.ini')
  echo "$out"
done
