#!/usr/bin/env bash
# The Debian package as a Linux user meets it, on this machine, as root:
# lintian finds no error in it; `apt-get install ./tallix_*.deb` installs it;
# the driver is registered with the system's unixODBC beside the drivers
# already there (a stand-in driver registered by this test stays as it is)
# and answers through it (isql, and the project's sample maker); `tallix`
# starts the program for a fresh user (a scratch HOME) on a private Xvfb
# display, twice: the first start finds no databases and says so, the
# second finds the sample database in the user's program folder and lists
# it; the settings file ends up in the user's folder. Purging the package
# leaves no driver registration, and the test leaves the machine as it found
# it: the package purged, packages that came with it removed, the stand-in
# driver taken out again, /etc/odbcinst.ini as it was.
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
         /usr/lib/tallix/License.txt /usr/lib/tallix/License-Scintilla.txt "$DRIVER" \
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
# Closes the main window as a user does and waits for the program to end.
close_tallix() {
  local win
  win=$(window_named "$MAIN_TITLE")
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win" >/dev/null 2>&1
  xdotool key --window "$win" alt+F4
  if wait_for 30 bash -c "! kill -0 $program 2>/dev/null"; then
    wait "$program"
  else
    fail "the program is still running 30 s after Alt+F4"
    kill "$program" 2>/dev/null
  fi
  program=
  WINEPREFIX=$userdir/.wine wineserver -w
}

# First start: nothing but the package. Making the Wine prefix takes a while.
start_tallix "$scratch/first.out"
if wait_for 180 has_window "$NO_DB_TITLE"; then
  sleep 1
  import -window root "$build/package-first-start.png"
  pass "tallix starts the program for a fresh user; it says it found no databases ($build/package-first-start.png)"
  xdotool windowactivate --sync "$(window_named "$NO_DB_TITLE")" >/dev/null 2>&1
  xdotool key --window "$(window_named "$NO_DB_TITLE")" Return
else
  import -window root "$build/package-failure.png"
  sed 's/^/  /' "$scratch/first.out"
  fail "no window \"$NO_DB_TITLE\" within 180 s (screen: $build/package-failure.png)"
  exit 1
fi
wait_for 30 has_window "$MAIN_TITLE" || fail "no main window after the first-run message"
close_tallix

[ -f "$userdir/Tallix.ini" ] && [ ! -L "$userdir/Tallix.ini" ] &&
  pass "the settings file is the user's own: $userdir/Tallix.ini" ||
  fail "no settings file in $userdir after the program ended"
[ -e /usr/lib/tallix/Tallix.ini ] && fail "a settings file was written into /usr/lib/tallix"
for f in Tallix.exe Scilexer.DLL TALLIX.chm help template.tdb; do
  [ "$(readlink "$userdir/$f")" = "/usr/lib/tallix/$f" ] || fail "$userdir/$f is not a link to /usr/lib/tallix/$f"
done
[ -f "$userdir/.wine/system.reg" ] || fail "the user has no Wine prefix of their own in $userdir/.wine"

# Second start, with a sample database made by the project's own client
# through the system's registration, in the user's program folder (the
# program adds those at start-up), and a file named on the command line.
if "$build/native/bin/make-sample-db" "$userdir/snippets.mdb" 25 >"$scratch/sample.out" 2>&1; then
  pass "the project's client makes a sample database through the system's unixODBC"
else
  sed 's/^/  /' "$scratch/sample.out"
  fail "make-sample-db could not make a database through the system's unixODBC"
fi
start_tallix "$scratch/second.out" "$scratch/jet4.mdb"
if wait_for 60 has_window "$MAIN_TITLE"; then
  sleep 3
  import -window root "$build/package-listing.png"
  pass "the program lists the sample database ($build/package-listing.png)"
else
  fail "no main window within 60 s on the second start"
fi
if grep -q "opens no file named on its command line" "$scratch/second.out"; then
  pass "tallix says the program takes no file from its command line"
else
  fail "tallix said nothing of the file named on its command line"
fi
has_window "$MAIN_TITLE" && close_tallix
if grep -qi 'snippets.mdb' "$userdir/Tallix.ini" 2>/dev/null; then
  pass "the user's settings list the sample database"
else
  fail "the user's settings do not list the sample database"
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
