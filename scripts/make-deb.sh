#!/usr/bin/env bash
# Builds the Debian package build/deb/tallix_<version>_amd64.deb with
# dpkg-deb from the x86_64 program folder and the native driver: the program
# folder under /usr/lib/tallix, the driver among unixODBC's drivers, the
# launcher /usr/bin/tallix, a desktop entry with the program's own icon, and
# the maintainer scripts that register the driver with the system's
# unixODBC (package/). The version is the program's own (ProgramVersion).
# Wine's odbc32 loads libodbc2 at run time, so it is named beside the
# libraries the driver links. Needs `make build` first; prints the
# package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALLIX_BUILD_DIR:-$root/build}
bin=$build/win64/bin
driver=$build/native/driver/libtallixodbc.so
icon=$build/win64/resources/tallix.ico
out=$build/deb

version=$(sed -n 's/.*ProgramVersion = "\([^"]*\)".*/\1/p' "$root/toolkit/program_info.h")
[[ "$version" =~ ^[0-9][0-9A-Za-z.+~]*$ ]] ||
  { echo "make-deb: no version found in toolkit/program_info.h" >&2; exit 1; }
program_files=(Tallix.exe Scilexer.DLL template.tdb TALLIX.chm help License.txt License-Scintilla.txt
               License-template.txt)
for f in "${program_files[@]/#/$bin/}" "$driver" "$icon"; do
  [ -e "$f" ] || { echo "make-deb: $f is missing; run make build first" >&2; exit 1; }
done
# The date of the last commit, so that the same tree gives the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
maintainer=$(sed -n 's/.*SupportMailAddress = "\([^"]*\)".*/TALLIX developers <\1>/p' \
  "$root/toolkit/program_info.h")

stage=$out/root
rm -rf "$stage"
mkdir -p "$stage/DEBIAN" "$stage/usr/lib/tallix" "$stage/usr/lib/x86_64-linux-gnu/odbc" \
  "$stage/usr/bin" "$stage/usr/share/tallix" "$stage/usr/share/applications" \
  "$stage/usr/share/doc/tallix" "$stage/usr/share/man/man1"

# The program folder, without a settings file a run may have left.
for f in "${program_files[@]}"; do cp -r "$bin/$f" "$stage/usr/lib/tallix/"; done
find "$stage/usr/lib/tallix" -name '*.ini' -delete
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  -o "$stage/usr/lib/x86_64-linux-gnu/odbc/libtallixodbc.so" "$driver"
install -m 755 "$root/package/tallix" "$stage/usr/bin/tallix"
cp "$root/scripts/wine-fonts.reg" "$stage/usr/share/tallix/"
install -D -m 755 "$root/package/odbc-driver" "$stage/usr/libexec/tallix/odbc-driver"
cp "$root/package/tallix.desktop" "$stage/usr/share/applications/"
gzip -9n <"$root/package/tallix.1" >"$stage/usr/share/man/man1/tallix.1.gz"
# The icon's two pictures (32 and 16 pixels) in the icon theme.
for frame in 0 1; do
  size=$(identify -format '%w' "$icon[$frame]")
  mkdir -p "$stage/usr/share/icons/hicolor/${size}x$size/apps"
  convert "$icon[$frame]" -strip "$stage/usr/share/icons/hicolor/${size}x$size/apps/tallix.png"
done

# Copyright in Debian's machine-readable form, from the licence texts the
# program folder carries.
indent() { sed -e 's/\r$//' -e 's/^[[:space:]]*$/./' -e 's/^/ /' "$1"; }
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: TALLIX"
  echo
  echo "Files: *"
  echo "Copyright: $(sed -n 's/^Copyright (c) //p' "$root/LICENSE" | head -n 1)"
  echo "License: Expat"
  indent "$root/LICENSE"
  echo
  echo "Files: usr/lib/tallix/Scilexer.DLL"
  echo "Copyright: $(sed -n 's/^[[:space:]]*Copyright //p' "$bin/License-Scintilla.txt" | head -n 1)"
  echo "License: Scintilla"
  indent "$bin/License-Scintilla.txt"
  echo
  echo "Files: usr/lib/tallix/template.tdb"
  echo "Copyright: the Jackcess authors (an empty database of its test data)"
  echo "License: Apache-2.0"
  # Its notice; the licence's text is Debian's own common copy.
  indent <(sed -n '1,/^[[:space:]]*$/p' "$bin/License-template.txt" | sed '$d')
  echo " ."
  echo " On Debian systems, the full text of the Apache License, Version 2.0, is in"
  echo " /usr/share/common-licenses/Apache-2.0."
} >"$stage/usr/share/doc/tallix/copyright"
{
  echo "tallix ($version) unstable; urgency=medium"
  echo
  echo "  * TALLIX $version for Debian: the program under Wine with its own .mdb driver."
  echo
  echo " -- $maintainer  $(date -R -u -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$stage/usr/share/doc/tallix/changelog.gz"

install -m 755 "$root/package/postinst" "$root/package/prerm" "$stage/DEBIAN/"

# The libraries the driver links, as dpkg-shlibdeps finds them (it wants a
# debian/control beside it).
shlibs_dir=$(mktemp -d)
trap 'rm -rf "$shlibs_dir"' EXIT
mkdir "$shlibs_dir/debian"
printf 'Source: tallix\n\nPackage: tallix\nArchitecture: amd64\n' >"$shlibs_dir/debian/control"
shlibs=$(cd "$shlibs_dir" && dpkg-shlibdeps -O \
  -e"$stage/usr/lib/x86_64-linux-gnu/odbc/libtallixodbc.so" | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "make-deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }

find "$stage" -type d -exec chmod 755 {} +
find "$stage/usr" -type f ! -path "$stage/usr/bin/*" ! -path "$stage/usr/libexec/*" -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<EOF
Package: tallix
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $shlibs, wine, wine64, unixodbc, libodbc2, odbcinst, fonts-liberation
Section: misc
Priority: optional
Description: library of BASIC source snippets kept in .mdb files
 TALLIX Database Explorer finds, lists and shows BASIC source-code snippets
 kept in .mdb database files, with syntax colouring and the search words
 highlighted, and adds, edits and deletes them across several files.
 .
 It is a Windows program and runs under Wine; the package holds its own
 ODBC driver for .mdb files, registered with unixODBC as the Access driver.
EOF

mkdir -p "$out"
deb=$out/tallix_${version}_amd64.deb
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
