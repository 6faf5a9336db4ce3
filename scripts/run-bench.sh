#!/usr/bin/env bash
# Builds the driver, its sample-database maker and the benchmarks, makes
# the samples once (kept in build/bench): in the driver's own format at
# 100 000, 400 000 and 1 000 000 snippets (or the sizes BENCH_SNIPPETS
# lists), and the first size again as a genuine Access 2000 file (checked
# with jet-check when made). Runs the driver's benchmark on the ones in its
# own format: the program's statements through the driver against SQLite
# alone on the same file, a connection per statement, BENCH_RUNS rounds
# (default 7, at least 5), then how the time grows with the file. Extra
# arguments go to the driver's benchmark (e.g. --only search). Then the
# genuine Access files (the test fixtures, the large library Access made in
# driver/bench/data, unpacked once into build/bench, and the genuine
# sample) read and written in place against the same contents in the
# driver's format, driver/bench/jet_bench.cpp (JET_BENCH_ARGS go to it,
# e.g. "--only large"). Then the program's own benchmark,
# tests/bench/program_bench.cpp, built in the win64 tree and run under Wine
# over three copies of the genuine sample (kept beside it), as the program
# makes its new databases, and over three copies of the largest sample in
# the driver's format: its main window listing and searching, beside the
# driver's statements alone, as many rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/native
read -r -a counts <<<"${BENCH_SNIPPETS:-100000 400000 1000000}"
count=${counts[0]}
db=build/bench/snippets-$count-access.mdb

[ -f "$build/Makefile" ] || cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j 2 --target tallixodbc make-sample-db make-template-db jet-check \
  driver_bench jet_bench

export ODBCSYSINI=${ODBCSYSINI:-$PWD/build/odbc}
mkdir -p build/bench
# Each made under a temporary name, so that a run cut short makes it anew.
owns=()
for n in "${counts[@]}"; do
  own=build/bench/snippets-$n-own.mdb
  if [ ! -f "$own" ]; then
    "$build/bin/make-sample-db" --format=driver "$own.part" "$n"
    mv "$own.part" "$own"
  fi
  owns+=("$own")
done
if [ ! -f "$db" ]; then
  "$build/bin/make-sample-db" --format=access "$db.part" "$count"
  "$build/bin/jet-check" "$db.part"
  mv "$db.part" "$db"
fi
# A sample just made is still being written back to the disk; measured
# meanwhile, the larger files pay for the smaller ones' writes.
sync
"$build/bin/driver_bench" --runs "${BENCH_RUNS:-7}" "$@" "${owns[@]}"

jet=build/bench/snippets-50k-jet.mdb
if [ ! "$jet" -nt driver/bench/data/snippets-50k.mdb.xz ]; then
  xz -dc driver/bench/data/snippets-50k.mdb.xz >"$jet.part" && mv "$jet.part" "$jet"
fi
mkdir -p build/bench/jet
echo
# shellcheck disable=SC2086 # JET_BENCH_ARGS are words
"$build/bin/jet_bench" --runs "${BENCH_RUNS:-7}" ${JET_BENCH_ARGS:-} --scratch build/bench/jet \
  --password jet4-protected.mdb=password --large "$jet" --large "$db" \
  driver/tests/fixtures/*.mdb driver/tests/fixtures/jet/*.mdb

win64=build/win64
[ -f "$win64/Makefile" ] || cmake -S . -B "$win64" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
cmake --build "$win64" -j 2 --target program_bench
# Three copies of a sample, made anew whenever the sample is newer; a
# half-made copy never stays. Prints their Unix paths.
ThreeCopies() {
  local copy
  for n in 1 2 3; do
    copy=build/bench/search-$n-of-$(basename "$1")
    if [ ! "$copy" -nt "$1" ]; then
      cp "$1" "$copy.part" && mv "$copy.part" "$copy"
    fi
    echo "$PWD/$copy"
  done
}
# The genuine sample, as the program makes its new databases; then the
# largest sample in the driver's format (a genuine Access file stops at
# 2 GB, short of a million snippets), as libraries converted by earlier
# versions are.
mapfile -t searched < <(ThreeCopies "$db")
mapfile -t searchedLargest < <(ThreeCopies "${owns[${#owns[@]}-1]}")
sync
echo
scripts/wine-run.sh "$win64/tests/program_bench.exe" --runs "${BENCH_RUNS:-7}" "${searched[@]}"
echo
scripts/wine-run.sh "$win64/tests/program_bench.exe" --runs "${BENCH_RUNS:-7}" \
  "${searchedLargest[@]}"
