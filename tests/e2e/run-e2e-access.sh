#!/usr/bin/env bash
# End to end, writing genuine Access files: starts Tallix.exe under Wine on a
# private Xvfb display (scripts/wine-run.sh) in a scratch program folder whose
# settings file lists one database, a copy of the 50 000-snippet library that
# Jackcess wrote (driver/bench/data), and drives it only with real X input:
#   - Manage database file(s), NEW DB, a name typed into its box, OKAY: a new
#     database from the program folder's template (a genuine Jet 4 file);
#     the new file chosen in the database selector; two snippets added to it
#     through Add New Snippet (subject, author, e-mail, the new file chosen in
#     the dialog's database list, code typed, Save & Exit); the first one's
#     code changed in the code view and kept with Save Code window; the
#     second one deleted with Delete Record and Yes.
#   - the library chosen again; a snippet added to it, its subject changed
#     through the list's context menu (Edit this snippet), then deleted.
# Each step waits for what it should show: a window of that name (xdotool
# getwindowname), the status line changed, the new file holding (or no
# longer holding) the snippet. Then, outside the program, each file must
# still be a Jet 4 file (its header), clean for jet-check, read alike by
# mdb-export, mdb-reader and the driver (driver/tests/jet_compare), and hold
# the added and edited snippets and not the deleted ones (mdb-export).
# Leaves build/e2e-access-dialog.png (the first snippet typed into its
# dialog), build/e2e-access-new.png (the new file's list after the edits),
# build/e2e-access-library.png (the library with its added snippet) and, on
# a failure, build/e2e-access-failure.png.
# The helpers it shares with run-e2e.sh (waiting, screenshots, finding the
# client area) are repeated here rather than moved, since that script is
# edited elsewhere.
#   tests/e2e/run-e2e-access.sh            (TALLIX_BUILD_DIR: the build folder)
#   tests/e2e/run-e2e-access.sh drive DIR  (internal: the input side, on the display)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
E2E_NAME=e2e-access E2E_TITLE="the program writing genuine Access files"
# shellcheck source=tests/e2e/e2e_helpers.sh
source "$root/tests/e2e/e2e_helpers.sh"
build=${TALLIX_BUILD_DIR:-$root/build}

# Where the settings file places the main window (as run-e2e.sh does).
readonly PLACE_LEFT=120 PLACE_TOP=70 PLACE_WIDTH=760 PLACE_HEIGHT=560
readonly PROGRAM_COLOUR=#F1EDBC
# The name typed into NEW DB's box; the program adds ".mdb".
readonly NEW_NAME=e2e-new
# What the test types. Each snippet carries a word found nowhere else, and
# no apostrophe or quote, which the program's code codec would change.
readonly AUTHOR="Ann Tester" EMAIL="ann@example.org"
readonly FIRST_SUBJECT="First snippet quokka" FIRST_CODE="PRINT quokka"
readonly FIRST_EDIT="REM edited quokkaline"
readonly SECOND_SUBJECT="Second snippet wombat" SECOND_CODE="PRINT wombat"
readonly LIBRARY_SUBJECT="Library snippet platypus" LIBRARY_CODE="PRINT platypus"
readonly LIBRARY_EDITED_SUBJECT="Library snippet echidna"

# True when mdb-export's Table1 of file holds text (false while the file
# cannot be read).
table_has() { mdb-export "$1" Table1 2>/dev/null | grep -qF -- "$2"; }
table_lacks() {
  local rows
  rows=$(mdb-export "$1" Table1 2>/dev/null) || return 1
  ! grep -qF -- "$2" <<<"$rows"
}

# ---- the input side: runs on the program's display -----------------------

# The visible top-level window named exactly name, in $found.
window_named() {
  found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$found" ]
}
no_window_named() { ! window_named "$1"; }

# X, Y, WIDTH, HEIGHT of a window.
window_geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
placed() {
  window_geometry "$1" 2>/dev/null &&
    [ "$X,$Y,$WIDTH,$HEIGHT" = "$PLACE_LEFT,$PLACE_TOP,$PLACE_WIDTH,$PLACE_HEIGHT" ]
}

# A signature of the status line, to see it change.
status_sig() {
  shot "$work/now.png"
  convert "$work/now.png" -crop "$((PLACE_WIDTH - 40))x16+$cx+$status_y" +repage -format '%#' info:
}
note_status() { status_before=$(status_sig); }
status_changed() { [ "$(status_sig)" != "$status_before" ]; }

click_at() { xdotool mousemove --sync "$1" "$2" click "${3:-1}"; }
click_client() { click_at $((cx + $1)) $((cy + $2)) "${3:-1}"; }

# The selected row's top in the list while the list has the focus: the
# first pixel of the selection colour down the ID column.
readonly SELECTION_COLOUR=#3096FA
selected_row_y() {
  local y
  shot "$work/now.png"
  y=$(first_y_of "$work/now.png" $((cx + 30)) $((cy + 62)) $((cy + 300)) "$SELECTION_COLOUR")
  [ -n "$y" ] && echo "$y"
}
selection_at() { [ "$(selected_row_y)" = "$1" ]; }

# Rows of the list, counted from 0 at its top: the list starts 60 pixels
# into the client area and its header is ROW_TOP high.
readonly ROW_TOP=21 ROW_HEIGHT=13
row_y() { echo $((cy + 60 + ROW_TOP + $1 * ROW_HEIGHT)); }
click_row() { click_at $((cx + 200)) $(($(row_y "$1") + ROW_HEIGHT / 2)) "${2:-1}"; }
# Clicks row and waits until it is the selected one.
select_row() {
  click_row "$1"
  wait_for 15 selection_at "$(row_y "$1")" ||
    drive_fail "a click on row $1 did not select it (selection at $(selected_row_y))"
}

# Chooses entry key (Home or End) of the main window's database selector.
choose_database() {
  note_status
  click_client 120 16
  sleep 0.5
  xdotool key "$1" Return
  wait_for 60 status_changed || drive_fail "choosing the $1 database listed nothing new"
}

# Places of the dialogs' controls, in pixels from the dialog's X window
# (frame and caption included), for the project's Wine prefix's font.
readonly MANAGE_OKAY_X=82 MANAGE_NEWDB_X=220 MANAGE_BUTTONS_Y=452
readonly SNIPPET_SUBJECT_X=220 SNIPPET_SUBJECT_Y=60
readonly SNIPPET_BODY_X=220 SNIPPET_BODY_Y=220
readonly SNIPPET_SAVE_X=82 SNIPPET_SAVE_Y=360
readonly SNIPPET_TITLE="TALLIX - Add/Edit Snippet"

click_dialog() {
  window_geometry "$1"
  click_at $((X + $2)) $((Y + $3))
}

# Fills the open snippet dialog: subject (replacing what is there), author,
# e-mail; with database_key the dialog's database list takes that key;
# with code the body gets it typed. Then Save & Exit, and the dialog must
# close.
fill_snippet_dialog() {
  local subject=$1 database_key=$2 code=$3 dialog
  wait_for 30 window_named "$SNIPPET_TITLE" || drive_fail "no \"$SNIPPET_TITLE\" window"
  dialog=$found
  click_dialog "$dialog" "$SNIPPET_SUBJECT_X" "$SNIPPET_SUBJECT_Y"
  xdotool key Home shift+End BackSpace
  xdotool type --delay 20 "$subject"
  xdotool key Tab Home shift+End BackSpace
  xdotool type --delay 20 "$AUTHOR"
  xdotool key Tab Home shift+End BackSpace
  xdotool type --delay 20 "$EMAIL"
  [ -n "$database_key" ] && xdotool key Tab "$database_key"
  if [ -n "$code" ]; then
    click_dialog "$dialog" "$SNIPPET_BODY_X" "$SNIPPET_BODY_Y"
    xdotool type --delay 20 "$code"
  fi
  [ -e "$build/e2e-access-dialog.png" ] || import -window "$dialog" "$build/e2e-access-dialog.png"
  click_dialog "$dialog" "$SNIPPET_SAVE_X" "$SNIPPET_SAVE_Y"
  wait_for 60 no_window_named "$SNIPPET_TITLE" ||
    drive_fail "the snippet dialog did not close after Save & Exit"
}

# File menu: Delete Record (above Exit), then Yes in its confirmation.
delete_selected() {
  xdotool key alt+f End Up Return
  wait_for 20 window_named "DELETE THIS RECORD" || drive_fail "Delete Record asked nothing"
  xdotool key Return
  wait_for 20 no_window_named "DELETE THIS RECORD" || drive_fail "the confirmation did not close"
}

drive() {
  work=$1
  local fail_shot=$build/e2e-access-failure.png new_db=$work/program/$NEW_NAME.mdb
  local library=$work/program/library.mdb
  drive_fail() {
    shot "$fail_shot" && echo "e2e-access: the screen at the failure: $fail_shot" >&2
    xdotool key Escape alt+F4 >/dev/null 2>&1
    echo "e2e-access: FAILED: $*" >&2
    exit 1
  }
  wait_for 120 window_named "ORVO TALLIX Database Explorer.*" ||
    drive_fail "no visible window named \"ORVO TALLIX\" within 120 s"
  local win=$found
  # The client area: the first run of the program's colour below the menu
  # bar, as in run-e2e.sh.
  wait_for 60 placed "$win" || drive_fail "the window is not at its stored place and size"
  shot "$work/start.png"
  cy=$(first_y_of "$work/start.png" $((PLACE_LEFT + 12)) "$PLACE_TOP" $((PLACE_TOP + 100)) \
    "$PROGRAM_COLOUR")
  [ -n "$cy" ] || drive_fail "no client area of the program's colour below the menu bar"
  cx=$PLACE_LEFT
  while [ "$(pixel_at "$work/start.png" "$cx" $((cy + 40)))" != "$PROGRAM_COLOUR" ]; do
    cx=$((cx + 1))
    [ "$cx" -lt $((PLACE_LEFT + 20)) ] || drive_fail "no left edge of the client area"
  done
  # The status line: 18 pixels above the bottom frame.
  status_y=$((PLACE_TOP + PLACE_HEIGHT - 4 - 18))
  echo "e2e-access: window $win, client area at $cx,$cy ($SECONDS s)"

  # NEW DB: Manage database file(s), NEW DB, the name, OKAY.
  xdotool key alt+f m
  wait_for 30 window_named "Manage Databases" || drive_fail "no Manage Databases window"
  local manage=$found
  click_dialog "$manage" "$MANAGE_NEWDB_X" "$MANAGE_BUTTONS_Y"
  wait_for 20 window_named "Enter New file Name" || drive_fail "NEW DB asked for no name"
  xdotool type --delay 20 "$NEW_NAME"
  xdotool key Return
  wait_for 20 no_window_named "Enter New file Name" || drive_fail "the name box did not close"
  wait_for 20 test -s "$new_db" || drive_fail "NEW DB made no $new_db"
  shot "$work/manage.png"
  click_dialog "$manage" "$MANAGE_OKAY_X" "$MANAGE_BUTTONS_Y"
  wait_for 60 no_window_named "Manage Databases" || drive_fail "Manage Databases did not close"
  echo "e2e-access: NEW DB made $new_db ($SECONDS s)"

  # The new file, last in the selector: empty, then two snippets.
  choose_database End
  note_status
  xdotool key alt+f a
  fill_snippet_dialog "$FIRST_SUBJECT" End "$FIRST_CODE"
  wait_for 30 table_has "$new_db" "$FIRST_SUBJECT" || drive_fail "the first snippet is not in the file"
  wait_for 30 status_changed || drive_fail "the status line did not change after the first add"
  note_status
  xdotool key alt+f a
  fill_snippet_dialog "$SECOND_SUBJECT" End "$SECOND_CODE"
  wait_for 30 table_has "$new_db" "$SECOND_SUBJECT" || drive_fail "the second snippet is not in the file"
  wait_for 30 status_changed || drive_fail "the status line did not change after the second add"
  echo "e2e-access: two snippets added ($SECONDS s)"

  # Newest first: row 1 is the first snippet. Its code gets a line more,
  # kept by File, Save Code window (two above Exit).
  select_row 1
  click_client 300 $((PLACE_HEIGHT - 150))
  # The body ends in a line break: the caret goes to the empty last line.
  xdotool key ctrl+End
  xdotool type --delay 20 "$FIRST_EDIT"
  xdotool key alt+f End Up Up Return
  wait_for 30 table_has "$new_db" "$FIRST_EDIT" || drive_fail "the edited code is not in the file"

  # Row 0, the second snippet, deleted.
  select_row 0
  delete_selected
  wait_for 30 table_lacks "$new_db" "$SECOND_SUBJECT" || drive_fail "the second snippet is still in the file"
  import -window "$win" "$build/e2e-access-new.png" || drive_fail "no screenshot of the window"
  echo "e2e-access: edited one, deleted the other ($SECONDS s)"

  # The library, first in the selector: a snippet added (newest first, so
  # it is row 0 and the status line names it), its subject edited through
  # the context menu, then deleted.
  choose_database Home
  note_status
  xdotool key alt+f a
  fill_snippet_dialog "$LIBRARY_SUBJECT" "" "$LIBRARY_CODE"
  wait_for 60 status_changed || drive_fail "the library's list did not change after the add"
  import -window "$win" "$build/e2e-access-library.png" || drive_fail "no screenshot of the window"
  echo "e2e-access: a snippet added to the library ($SECONDS s)"

  # The context menu's Edit this snippet, the item above its last (Delete
  # this snippet), for a new subject; the list names it.
  select_row 0
  note_status
  note_windows
  click_row 0 3
  wait_for 10 other_windows >/dev/null || drive_fail "a right click on the row showed no menu"
  xdotool key Up Up Return
  fill_snippet_dialog "$LIBRARY_EDITED_SUBJECT" "" ""
  wait_for 60 status_changed || drive_fail "the library's list did not change after the edit"
  wait_for 60 table_has "$library" "$LIBRARY_EDITED_SUBJECT" ||
    drive_fail "the edited subject is not in the library"
  echo "e2e-access: its subject edited ($SECONDS s)"

  select_row 0
  note_status
  delete_selected
  wait_for 60 status_changed || drive_fail "the library's list did not change after the delete"
  echo "e2e-access: and deleted ($SECONDS s)"

  xdotool key alt+F4
  wait_for 30 no_window_named "ORVO TALLIX Database Explorer.*" ||
    drive_fail "the window is still open 30 s after Alt+F4"
}

if [ "${1:-}" = drive ]; then
  drive "$2"
  exit 0
fi

# ---- the checking side ----------------------------------------------------

for tool in xdotool Xvfb import convert mdb-export xz node; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing: run scripts/install-deps.sh (packages xdotool, xvfb, imagemagick, mdbtools, xz-utils, nodejs)"
done
library_xz=$root/driver/bench/data/snippets-50k.mdb.xz
modules=${TALLIX_NODE_MODULES:-$build/jet_compare/node_modules}
for file in "$build/win64/bin/Tallix.exe" "$build/win64/bin/template.tdb" \
  "$build/native/bin/jet-check" "$build/native/bin/jet-odbc-dump" "$library_xz" "$modules/mdb-reader"; do
  [ -e "$file" ] || fail "$file is missing: run make build (and scripts/install-deps.sh)"
done

work=$(mktemp -d "$build/e2e-access.XXXXXX") || fail "no scratch folder in $build"
trap 'rm -rf "$work"' EXIT
program_dir=$work/program
mkdir "$program_dir"
cp -r "$build/win64/bin/." "$program_dir/"
rm -f "$program_dir/Tallix.ini" "$program_dir"/*.mdb
rm -f "$build/e2e-access-new.png" "$build/e2e-access-library.png" "$build/e2e-access-dialog.png" \
  "$build/e2e-access-failure.png"

library=$program_dir/library.mdb
new_db=$program_dir/$NEW_NAME.mdb
xz -dc "$library_xz" >"$library" || fail "could not unpack $library_xz"
ini=$program_dir/Tallix.ini
"$root/scripts/prepare-settings.sh" "$ini" "$library" || fail "no settings file"
printf '[SCREEN]\r\nmaximized= 0\r\ntop=%d\r\nleft=%d\r\nbottom=%d\r\nright=%d\r\n' \
  "$PLACE_TOP" "$PLACE_LEFT" "$PLACE_HEIGHT" "$PLACE_WIDTH" >>"$ini"

export TALLIX_BUILD_DIR=$build
TALLIX_DRIVER="$(printf '%q drive %q' "$0" "$work")" TALLIX_RUN_SECONDS=30 \
  "$root/scripts/wine-run.sh" "$program_dir/Tallix.exe" ||
  fail "the run through the program did not go as a user's would (see above)"

# What the user keeps: two genuine Access files, each read alike by every
# reader and holding what was saved.
failures=0
check() {
  local what=$1
  shift
  if ! "$@"; then
    echo "e2e-access: FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
jet4_header() {
  [ "$(dd if="$1" bs=1 skip=4 count=15 2>/dev/null)" = "Standard Jet DB" ] &&
    [ "$(od -An -tu1 -j20 -N1 "$1" | tr -d ' ')" = 1 ]
}
jet_clean() {
  local said
  said=$("$build/native/bin/jet-check" "$1" 2>&1)
  echo "e2e-access: jet-check $(basename "$1"): $said"
  [[ $said == clean* ]]
}
readers_agree() {
  ODBCSYSINI=$build/odbc node "$root/driver/tests/jet_compare/compare.mjs" "--file=$1" \
    "--modules=$modules" "--dump=$build/native/bin/jet-odbc-dump" >"$work/compare.log" 2>&1 || {
    head -n 20 "$work/compare.log" >&2
    return 1
  }
}
lacks() { ! grep -qF -e "$1" "$2"; }
check "the settings file does not list the new database second" \
  [ "$(ini_value 'DB#1name')" = "Z:${new_db//\//\\}" ]
for db in "$new_db" "$library"; do
  check "$db does not begin with the Jet 4 header" jet4_header "$db"
  check "jet-check finds $db damaged" jet_clean "$db"
done
check "the readers disagree on $new_db" readers_agree "$new_db"
check "the readers disagree on $library" readers_agree "$library=snippets-50k.mdb"
mdb-export "$new_db" Table1 >"$work/new.csv" || fail "mdb-export cannot read $new_db"
mdb-export "$library" Table1 >"$work/library.csv" || fail "mdb-export cannot read $library"
check "$new_db lacks the first snippet as edited" \
  grep -qF -e "$FIRST_EDIT" "$work/new.csv"
check "$new_db lacks the first snippet's subject" grep -qF -e "$FIRST_SUBJECT" "$work/new.csv"
check "$new_db still holds the deleted snippet" lacks "$SECOND_SUBJECT" "$work/new.csv"
check "$new_db holds other than one snippet" [ "$(mdb-count "$new_db" Table1)" = 1 ]
for word in platypus echidna; do
  check "$library still holds the deleted snippet ($word)" lacks "$word" "$work/library.csv"
done
check "$library holds other than its 50 000 snippets" \
  [ "$(mdb-count "$library" Table1)" = 50000 ]
[ "$failures" -eq 0 ] || fail "$failures check(s) of the files"
echo "e2e-access: made a database with NEW DB, added, edited and deleted snippets in it and" \
  "in the genuine library; both are clean Jet 4 files that every reader reads alike"
echo "[  PASSED  ] 1 test."
