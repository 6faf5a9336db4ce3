#!/usr/bin/env bash
# The Debian package as a Linux user meets it, on this machine, as root:
# lintian finds no error in it; `apt-get install ./tallix_*.deb` installs it;
# the driver is registered with the system's unixODBC once (also when
# installed again) beside the drivers already there (a stand-in driver
# registered by this test stays as it is) and answers through it (isql, and
# the project's sample maker). `tallix` starts the program for a fresh user (a
# scratch HOME) on a private Xvfb display: the first start finds no databases
# and says so, and the user names the sample database in the file dialog that
# follows; the program lists it, and the settings file that remembers it is in
# the user's own folder; a second start, with a file named on the command
# line, is told that the program takes none. Purging the package leaves no
# driver registration, and the test leaves the machine as it found it: the
# package purged, packages that came with it removed, the stand-in driver
# taken out again, /etc/odbcinst.ini as it was.
# Leaves build/package-first-start.png and build/package-listing.png.
#   tests/package/run-package-test.sh build/deb/tallix_<version>_amd64.deb
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TALLIX_BUILD_DIR:-$root/build}
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

readonly NAME="Microsoft Access Driver (*.mdb)"
readonly DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libtallixodbc.so
readonly OTHER="TALLIX Test Stand-in Driver"
readonly ODBCINST_INI=/etc/odbcinst.ini
readonly MAIN_TITLE="ORVO TALLIX"
readonly NO_DB_TITLE="TALLIX Database Explorer located no database files!"
readonly FILE_DIALOG_TITLE="Select data files to search"
export DEBIAN_FRONTEND=noninteractive
unset ODBCSYSINI ODBCINI  # the system's unixODBC configuration, not the build's

failures=0
fail() { echo "package test: FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "package test: ok: $*"; }
# Polls command until it succeeds, at most seconds; false when it never did.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.5
  done
}
registered_driver() {
  odbcinst -q -d -n "$1" 2>/dev/null | sed -n 's/^Driver[[:space:]]*=[[:space:]]*//p' | head -n 1
}
installed() { dpkg-query -W -f='${Status}' tallix 2>/dev/null | grep -q 'install ok installed'; }

[ "$(id -u)" -eq 0 ] || { echo "package test: needs root (it installs the package)" >&2; exit 1; }
[ -f "$deb" ] || { echo "package test: $deb is missing (make deb)" >&2; exit 1; }
if dpkg-query -W -f='${Status}' tallix 2>/dev/null | grep -q installed; then
  echo "package test: tallix is installed on this machine already; it is left alone" >&2
  exit 1
fi
for tool in lintian isql odbcinst Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "package test: $tool is missing (make deps)" >&2; exit 1; }
done

scratch=$(mktemp -d)
home=$scratch/home
userdir=$home/.local/share/tallix
mkdir -p "$home"
packages_before=$scratch/packages-before
dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 ~ /^ii/ { print $2 }' | sort >"$packages_before"
had_ini=; [ -f "$ODBCINST_INI" ] && { had_ini=1; cp -p "$ODBCINST_INI" "$scratch/odbcinst.ini"; }
xvfb=
program=

cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  WINEPREFIX=$userdir/.wine wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  installed && apt-get purge -y -qq tallix >/dev/null 2>&1
  odbcinst -u -d -n "$OTHER" >/dev/null 2>&1
  # Packages the install brought in go again.
  local new
  new=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 ~ /^ii/ { print $2 }' |
    sort | comm -13 "$packages_before" -)
  [ -n "$new" ] && apt-get purge -y -qq $new >/dev/null 2>&1
  if [ -n "$had_ini" ]; then
    cmp -s "$scratch/odbcinst.ini" "$ODBCINST_INI" || cp -p "$scratch/odbcinst.ini" "$ODBCINST_INI"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# ---- the package as built ---------------------------------------------------

echo "package test: lintian $deb"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1
lintian_rc=$?
sed 's/^/  /' "$scratch/lintian"
if [ "$lintian_rc" -eq 0 ]; then pass "lintian finds no error"; else fail "lintian finds errors"; fi

# ---- installing ---------------------------------------------------------------

# A driver of another package's, registered before ours: it must stay as it is.
printf '[%s]\nDescription=stand-in for another package'"'"'s driver\nDriver=/usr/lib/tallix-test/libother.so\n' \
  "$OTHER" >"$scratch/other.ini"
odbcinst -i -d -f "$scratch/other.ini" >/dev/null
other_before=$(odbcinst -q -d -n "$OTHER")

if apt-get install -y -qq "$deb" >"$scratch/apt" 2>&1 && installed; then
  pass "apt-get install $(basename "$deb")"
else
  sed 's/^/  /' "$scratch/apt"
  fail "the package does not install"
  exit 1
fi
for f in /usr/bin/tallix /usr/lib/tallix/Tallix.exe /usr/lib/tallix/Scilexer.DLL \
         /usr/lib/tallix/TALLIX.chm /usr/lib/tallix/help/index.html /usr/lib/tallix/template.tdb \
         /usr/lib/tallix/License.txt /usr/lib/tallix/License-Scintilla.txt \
         /usr/lib/tallix/License-template.txt "$DRIVER" \
         /usr/share/applications/tallix.desktop /usr/share/icons/hicolor/32x32/apps/tallix.png; do
  [ -e "$f" ] || fail "$f is not installed"
done

# ---- the driver through the system's unixODBC -----------------------------------

if [ "$(registered_driver "$NAME")" = "$DRIVER" ]; then
  pass "\"$NAME\" is registered with unixODBC: $DRIVER"
else
  fail "\"$NAME\" is not registered with unixODBC as $DRIVER"
fi
[ "$(odbcinst -q -d -n "$OTHER")" = "$other_before" ] || fail "installing changed another driver's entry"
# Installing again (as an upgrade does: prerm upgrade, postinst configure)
# keeps one registration, which one removal takes away whole.
if dpkg -i "$deb" >"$scratch/dpkg" 2>&1 &&
   [ "$(odbcinst -q -d -n "$NAME" | sed -n 's/^UsageCount[[:space:]]*=[[:space:]]*//p')" = 1 ]; then
  pass "installing again keeps one registration"
else
  sed 's/^/  /' "$scratch/dpkg"
  odbcinst -q -d -n "$NAME" | sed 's/^/  /'
  fail "installing again changed the registration"
fi

# A new database made and read back through isql, and a genuine Access file read.
: >"$scratch/new.mdb"
isql_run() { isql -b -d'|' -k "DRIVER={$NAME};DBQ=$1" 2>&1; }
got=$(printf '%s\n' "CREATE TABLE t (id LONG, name TEXT(20))" \
  "INSERT INTO t VALUES (1, 'one')" "INSERT INTO t VALUES (2, 'two')" \
  "SELECT name FROM t WHERE id = 2" | isql_run "$scratch/new.mdb")
if [ "$(echo "$got" | tr -d ' \r')" = "two" ]; then
  pass "isql writes and reads a new database through the driver"
else
  fail "isql on a new database gave: $got"
fi
cp "$root/driver/tests/fixtures/jet4-sample.mdb" "$scratch/jet4.mdb"
got=$(echo "SELECT A FROM Table1 WHERE C = 2" | isql_run "$scratch/jet4.mdb")
if [ "$(echo "$got" | tr -d ' \r')" = "abcdefg" ]; then
  pass "isql reads a genuine Access file through the driver"
else
  fail "isql on a genuine Access file gave: $got"
fi

# ---- tallix for a fresh user ------------------------------------------------------

fdfile=$scratch/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
xvfb=$!
wait_for 10 test -s "$fdfile" || { fail "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$fdfile")"

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
# Starts tallix as the scratch user with ARGS; its output goes to FILE.
start_tallix() {
  local out=$1; shift
  (cd "$home" && exec env -u XDG_DATA_HOME HOME="$home" tallix "$@") >"$out" 2>&1 &
  program=$!
}
# Gives a window the keyboard with a click at dx, dy inside it (dy below 0
# counts from the bottom): without a window manager nothing else does.
click_in() {
  local X Y WIDTH HEIGHT SCREEN WINDOW dy=$3
  eval "$(xdotool getwindowgeometry --shell "$1")"
  [ "$dy" -lt 0 ] && dy=$((HEIGHT + dy))
  xdotool mousemove --sync $((X + $2)) $((Y + dy)) click 1
}
# Closes the main window as a user does (a click on its status bar, Alt+F4)
# and waits for the program to end.
close_tallix() {
  click_in "$(window_named "$MAIN_TITLE")" 100 -8
  xdotool key alt+F4
  if wait_for 30 bash -c "! kill -0 $program 2>/dev/null"; then
    wait "$program"
  else
    fail "the program is still running 30 s after Alt+F4"
    kill "$program" 2>/dev/null
  fi
  program=
  WINEPREFIX=$userdir/.wine wineserver -w
}

# The user's database, made by the project's own client through the
# system's registration.
sample=$scratch/snippets.mdb
if "$build/native/bin/make-sample-db" "$sample" 25 >"$scratch/sample.out" 2>&1; then
  pass "the project's client makes a sample database through the system's unixODBC"
else
  sed 's/^/  /' "$scratch/sample.out"
  fail "make-sample-db could not make a database through the system's unixODBC"
fi

# First start: nothing but the package (making the Wine prefix takes a
# while). The program finds no databases, says so twice, and offers a file
# dialog, in which the user names the sample database.
start_tallix "$scratch/first.out"
if wait_for 180 has_window "$NO_DB_TITLE"; then
  sleep 1
  import -window root "$build/package-first-start.png"
  pass "tallix starts the program for a fresh user; it says it found no databases ($build/package-first-start.png)"
else
  import -window root "$build/package-failure.png"
  sed 's/^/  /' "$scratch/first.out"
  fail "no window \"$NO_DB_TITLE\" within 180 s (screen: $build/package-failure.png)"
  exit 1
fi
# Each message box (the second has no title) is answered until the dialog shows.
deadline=$((SECONDS + 60))
until has_window "$FILE_DIALOG_TITLE" || [ "$SECONDS" -ge "$deadline" ]; do
  box=$(xdotool search --onlyvisible --name '' 2>/dev/null | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -lt 1280 ] && echo "$w"
  done | head -n 1)
  [ -n "$box" ] && { click_in "$box" 10 10; xdotool key Return; }
  sleep 1
done
if has_window "$FILE_DIALOG_TITLE"; then
  # A click into the file name box, which stands 316, 78 from the dialog's
  # left and bottom edges.
  click_in "$(window_named "$FILE_DIALOG_TITLE")" 316 -78
  xdotool type --delay 20 "Z:${sample//\//\\}"
  xdotool key Return
else
  fail "no file dialog after the first-run messages"
fi
if wait_for 60 has_window "$MAIN_TITLE"; then
  sleep 3
  import -window root "$build/package-listing.png"
  pass "the program lists the database the user chose ($build/package-listing.png)"
  close_tallix
else
  import -window root "$build/package-failure.png"
  fail "no main window after the file dialog (screen: $build/package-failure.png)"
fi

if [ -f "$userdir/Tallix.ini" ] && [ ! -L "$userdir/Tallix.ini" ]; then
  pass "the settings file is the user's own: $userdir/Tallix.ini"
else
  fail "no settings file in $userdir after the program ended"
fi
grep -qiF 'snippets.mdb' "$userdir/Tallix.ini" 2>/dev/null ||
  fail "the user's settings do not list the database they chose"
[ -e /usr/lib/tallix/Tallix.ini ] && fail "a settings file was written into /usr/lib/tallix"
for f in Tallix.exe Scilexer.DLL TALLIX.chm help template.tdb; do
  [ "$(readlink "$userdir/$f")" = "/usr/lib/tallix/$f" ] || fail "$userdir/$f is not a link to /usr/lib/tallix/$f"
done
[ -f "$userdir/.wine/system.reg" ] || fail "the user has no Wine prefix of their own in $userdir/.wine"

# Second start, with a file named on the command line: the launcher says the
# program takes none; the program starts from the user's settings.
start_tallix "$scratch/second.out" "$scratch/jet4.mdb"
if wait_for 60 has_window "$MAIN_TITLE"; then
  pass "the second start goes straight to the main window"
  close_tallix
else
  fail "no main window within 60 s on the second start"
fi
if grep -q "opens no file named on its command line" "$scratch/second.out"; then
  pass "tallix says the program takes no file from its command line"
else
  fail "tallix said nothing of the file named on its command line"
fi

# ---- removing -------------------------------------------------------------------

if apt-get purge -y -qq tallix >"$scratch/apt" 2>&1 && ! installed; then
  pass "apt-get purge tallix"
else
  sed 's/^/  /' "$scratch/apt"
  fail "the package does not purge"
fi
if odbcinst -q -d | grep -qF "[$NAME]"; then
  fail "\"$NAME\" is still registered after the purge"
else
  pass "no registration of \"$NAME\" is left"
fi
[ "$(odbcinst -q -d -n "$OTHER")" = "$other_before" ] || fail "removing changed another driver's entry"
[ -e /usr/lib/tallix ] && fail "/usr/lib/tallix is still there after the purge"
odbcinst -u -d -n "$OTHER" >/dev/null
if [ -n "$had_ini" ] && ! cmp -s "$scratch/odbcinst.ini" "$ODBCINST_INI"; then
  diff "$scratch/odbcinst.ini" "$ODBCINST_INI" | sed 's/^/  /'
  fail "$ODBCINST_INI is not as it was before the test"
fi

if [ "$failures" -eq 0 ]; then echo "package test: passed"; else echo "package test: $failures failed"; fi
[ "$failures" -eq 0 ]
