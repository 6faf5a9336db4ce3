#!/usr/bin/env bash
# Installs what the build, the program and the tests need, from Debian's
# packages and (for the reader comparison) the npm registry. Idempotent and
# non-interactive; uses sudo when not root.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}

if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  wine wine64 fonts-wine xvfb xdotool
  unixodbc unixodbc-dev libsqlite3-dev
  mdbtools  # mdb-export: libmdb's reading, one of those the driver is compared with
  g++ googletest libgtest-dev cmake make pkg-config
  fp-utils libchm-bin imagemagick fonts-liberation zip dpkg-dev
  xz-utils  # make bench: unpacks the large genuine Access file (driver/bench/data)
  lintian  # make test-package: Debian's checks of the package
  clang libclang-rt-dev  # make fuzz: libFuzzer and the sanitizers for clang
)

# Node.js and npm run the second reader of Access files (mdb-reader, below):
# Debian's, unless a Node.js with its own npm is installed already (that
# one's package conflicts with Debian's npm).
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Debian's source packages come from the same mirrors and suites as the
# binary ones; a deb-src entry of the project's own name makes them reachable.
srclist=/etc/apt/sources.list.d/tallix-deb-src.sources
need_update=
if [ ! -f "$srclist" ]; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/debian.sources; do
    [ -f "$f" ] && sed -e 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp"
  done
  if [ ! -s "$tmp" ] && [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp"
    srclist=/etc/apt/sources.list.d/tallix-deb-src.list
  fi
  $SUDO install -m 644 "$tmp" "$srclist"
  rm -f "$tmp"
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "$need_update" ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Scintilla and Lexilla sources, unpacked into the build folder.
srcdir=$build/src
if [ ! -f "$srcdir/scite/.unpacked" ]; then
  mkdir -p "$srcdir/download"
  (cd "$srcdir/download" && apt-get source --download-only scite >/dev/null)
  dsc=$(ls "$srcdir"/download/scite_*.dsc | head -n 1)
  rm -rf "$srcdir/scite"
  dpkg-source --no-check --skip-patches -x "$dsc" "$srcdir/scite" >/dev/null
  touch "$srcdir/scite/.unpacked"
fi
# mdb-reader at the version driver/tests/jet_compare's lock file pins,
# into the build folder; installed again only when that lock changes.
compare_src=$here/driver/tests/jet_compare
compare_dir=$build/jet_compare
stamp=$compare_dir/node_modules/.tallix-installed
if [ ! -f "$compare_dir/node_modules/mdb-reader/package.json" ] ||
  ! cat "$compare_src/package.json" "$compare_src/package-lock.json" | cmp -s - "$stamp"; then
  mkdir -p "$compare_dir"
  cp "$compare_src/package.json" "$compare_src/package-lock.json" "$compare_dir/"
  (cd "$compare_dir" && npm ci --no-audit --no-fund --loglevel=error)
  cat "$compare_src/package.json" "$compare_src/package-lock.json" >"$stamp"
fi
echo "Dependencies ready."
