#!/usr/bin/env bash
# End to end, as a user would: starts Tallix.exe itself under Wine on a private
# Xvfb display (scripts/wine-run.sh, as `make run` does) in a scratch program
# folder holding three sample databases and a settings file that lists them,
# and drives it only with real X input (xdotool through XTEST): a click into
# the search box, a search typed and Enter, two clicks on the next button, a
# click on a row, a second search for a word that stands in a comment, F1 and
# the Help menu (the pages reach a stand-in xdg-open through Wine's
# winebrowser, with no message box), Check for updates (the program's own
# message: no updater beside it), a drag of the caption, Alt+F4; each step
# waits for what it should show. Then checks what the user keeps: the
# settings file's last search and the window's new place, and the databases
# byte for byte. Leaves build/e2e-search.png (the window showing the search's
# results), build/e2e-comment-word.png (a word marked in a comment),
# build/e2e-updates.png (the updates message) and, on a failure,
# build/e2e-failure.png.
#   tests/e2e/run-e2e.sh            (TALLIX_BUILD_DIR: the build folder)
#   tests/e2e/run-e2e.sh drive DIR  (internal: the input side, on the display)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
E2E_NAME=e2e E2E_TITLE="the run through the program as a user's"
# shellcheck source=tests/e2e/e2e_helpers.sh
source "$root/tests/e2e/e2e_helpers.sh"
build=${TALLIX_BUILD_DIR:-$root/build}

# Where the window is placed by the settings file; wider and taller than the
# created 646 x 491 so that the right-anchored buttons move with the width.
readonly PLACE_LEFT=120 PLACE_TOP=70 PLACE_WIDTH=760 PLACE_HEIGHT=560
# How far the test drags the window by its caption before it closes it.
readonly MOVE_X=40 MOVE_Y=30
readonly SEARCH_TEXT="count,text"
# Each sample snippet's first line is its subject as a comment, and some
# subjects end in this word, found nowhere else in the code.
readonly COMMENT_WORD="twice"
readonly DB_COUNT=3 DB_SNIPPETS=150
# The program's colour: the client area's background and the highlight
# behind a search word in the code view.
readonly PROGRAM_COLOUR=#F1EDBC
# The selected row's colour while the list has the focus: the highlight
# colour that scripts/wine-test-colours.reg sets in the project's Wine prefix.
readonly SELECTION_COLOUR=#3096FA

# ---- the input side: runs on the program's display -----------------------

# A signature of a screenshot's rectangle, to see it change.
region_sig() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -format '%#' info:
}

visible_window() {
  win=$(xdotool search --onlyvisible --name "ORVO TALLIX" 2>/dev/null | head -n 1)
  [ -n "$win" ]
}
no_window() { ! xdotool search --onlyvisible --name "ORVO TALLIX" >/dev/null 2>&1; }

# True once the window stands at left, top with the placement's size.
placed_at() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null) || return 1
  eval "$geometry"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "$1,$2,$PLACE_WIDTH,$PLACE_HEIGHT" ]
}

# The selected row's top in the list: the first pixel of the selection colour
# down the ID column.
selected_row_y() {
  local y
  shot "$work/now.png"
  y=$(first_y_of "$work/now.png" $((cx + 30)) $((cy + 62)) "$list_bottom" "$SELECTION_COLOUR")
  [ -n "$y" ] && echo "$y"
}
selection_at() { [ "$(selected_row_y)" = "$1" ]; }
selection_moved_from() {
  local y
  y=$(selected_row_y)
  [ -n "$y" ] && [ "$y" != "$1" ]
}
# True when the code view shows a search word: bold on the program's colour.
words_highlighted() {
  local top=$((list_bottom + 12)) bottom=$((status_y - 24))
  shot "$work/now.png"
  local count area="$((PLACE_WIDTH - 80))x$((bottom - top))+$((cx + 50))+$top"
  count=$(convert "$work/now.png" -crop "$area" +repage -depth 8 txt:- |
    grep -c -i "$PROGRAM_COLOUR")
  [ "${count:-0}" -gt 0 ]
}
no_other_window() { [ -z "$(other_windows)" ]; }
# True when the stand-in xdg-open was handed the help page named $1.
browser_given() { grep -qF "$work/program/help/$1" "$work/browser.log" 2>/dev/null; }
status_changed() {
  shot "$work/now.png"
  [ "$(region_sig "$work/now.png" $((PLACE_WIDTH - 40)) 16 "$cx" "$status_y")" != "$status_before" ]
}

click_client() {
  xdotool mousemove --sync $((cx + $1)) $((cy + $2)) click 1
}

drive() {
  work=$1
  local fail_shot=$build/e2e-failure.png
  drive_fail() {
    shot "$fail_shot" && echo "e2e: the screen at the failure: $fail_shot" >&2
    xdotool key alt+F4 >/dev/null 2>&1
    echo "e2e: FAILED: $*" >&2
    exit 1
  }
  wait_for 120 visible_window ||
    drive_fail "no visible window named \"ORVO TALLIX\" within 120 s"
  wait_for 20 placed_at "$PLACE_LEFT" "$PLACE_TOP" ||
    drive_fail "the window is not at the stored placement $PLACE_LEFT,$PLACE_TOP" \
      "${PLACE_WIDTH}x$PLACE_HEIGHT: $(xdotool getwindowgeometry "$win" | tr '\n' ' ')"

  # The client area: Wine draws frame, caption and menu bar inside the X
  # window; the client is the first run of the program's colour below them.
  shot "$work/start.png"
  cy=$(first_y_of "$work/start.png" $((PLACE_LEFT + 12)) "$PLACE_TOP" $((PLACE_TOP + 100)) \
    "$PROGRAM_COLOUR")
  [ -n "$cy" ] || drive_fail "no client area of the program's colour below the menu bar"
  cx=$PLACE_LEFT
  while [ "$(pixel_at "$work/start.png" "$cx" $((cy + 40)))" != "$PROGRAM_COLOUR" ]; do
    cx=$((cx + 1))
    [ "$cx" -lt $((PLACE_LEFT + 20)) ] || drive_fail "no left edge of the client area"
  done
  local client_height=$((PLACE_TOP + PLACE_HEIGHT - 4 - cy))  # less the bottom frame
  status_y=$((cy + client_height - 18))
  list_bottom=$((cy + 60 + (client_height - 80) * 50 / 100))
  status_before=$(region_sig "$work/start.png" $((PLACE_WIDTH - 40)) 16 "$cx" "$status_y")
  echo "e2e: window $win at $PLACE_LEFT,$PLACE_TOP, client area at $cx,$cy"

  # The search: a click into the box, the words typed, Enter.
  click_client $((258 + 40)) $((35 + 10))
  xdotool type --delay 30 "$SEARCH_TEXT"
  xdotool key Return
  wait_for 30 status_changed || drive_fail "the status line did not change after Enter"

  # The search selects its first row and gives it the focus colour only
  # when the list has the focus: the next button gives it.
  local next_x=$((550 + PLACE_WIDTH - 646 + 20)) next_y=$((34 + 10))
  click_client "$next_x" "$next_y"
  wait_for 10 selected_row_y >/dev/null || drive_fail "no row selected after a click on next"
  local y1 y2
  y1=$(selected_row_y)
  click_client "$next_x" "$next_y"
  wait_for 10 selection_moved_from "$y1" || drive_fail "next did not move the selection from $y1"
  y2=$(selected_row_y)
  [ "$y2" -gt "$y1" ] || drive_fail "next moved the selection up: from $y1 to $y2"
  local row_height=$((y2 - y1))
  echo "e2e: next moved the selection from y $y1 to $y2"

  # Open a snippet: a click on the row three below the selection.
  local target=$((y2 + 3 * row_height))
  click_client 200 $((target - cy + row_height / 2))
  wait_for 10 selection_at "$target" ||
    drive_fail "a click at y $target did not select that row (selection at $(selected_row_y))"
  wait_for 10 words_highlighted ||
    drive_fail "the open snippet shows no search word highlighted"
  import -window "$win" "$build/e2e-search.png" || drive_fail "no screenshot of the window"
  echo "e2e: the window with the search's results: $build/e2e-search.png"

  # The keyboard moves the selection too: two Down keys, two rows.
  xdotool key Down Down
  wait_for 10 selection_at $((target + 2 * row_height)) ||
    drive_fail "two Down keys from y $target did not select the row two below" \
      "(selection at $(selected_row_y))"

  # A word that stands in a comment is highlighted there too; the lexer's
  # search-word style alone never reached comments, strings or keywords.
  shot "$work/now.png"
  status_before=$(region_sig "$work/now.png" $((PLACE_WIDTH - 40)) 16 "$cx" "$status_y")
  click_client $((258 + 40)) $((35 + 10))
  xdotool key End
  xdotool key --repeat ${#SEARCH_TEXT} BackSpace
  xdotool type --delay 30 "$COMMENT_WORD"
  xdotool key Return
  wait_for 30 status_changed || drive_fail "the status line did not change after the second search"
  wait_for 10 words_highlighted ||
    drive_fail "\"$COMMENT_WORD\" in the first line's comment is not highlighted"
  import -window "$win" "$build/e2e-comment-word.png" || drive_fail "no screenshot of the window"
  echo "e2e: a word in a comment highlighted: $build/e2e-comment-word.png"

  # Help: F1 hands the contents page, the Help menu the first page, to the
  # desktop's browser (the stand-in xdg-open) through Wine's winebrowser;
  # no message box comes up (Wine's shell used to say that no program was
  # configured for the file).
  note_windows
  xdotool key F1
  wait_for 30 browser_given contents.html ||
    drive_fail "F1 did not reach xdg-open with the contents page: $(cat "$work/browser.log" 2>&1)"
  sleep 1
  no_other_window || drive_fail "a window came up after F1: $(other_windows | xargs -r -n1 xdotool getwindowname)"
  xdotool key alt+h Return
  wait_for 30 browser_given index.html ||
    drive_fail "Help, Help did not reach xdg-open with the first page: $(cat "$work/browser.log" 2>&1)"
  sleep 1
  no_other_window || drive_fail "a window came up after Help: $(other_windows | xargs -r -n1 xdotool getwindowname)"
  echo "e2e: help pages handed to xdg-open: $(tr '\n' ' ' <"$work/browser.log")"

  # Check for updates without an updater beside the program: the program's
  # own message (caption empty), not the shell's "Error" box.
  xdotool key alt+c End Up Up Up Return
  wait_for 10 other_windows >/dev/null || drive_fail "Check for updates showed no message"
  local box
  box=$(other_windows | head -n 1)
  [ "$(xdotool getwindowname "$box")" = "" ] ||
    drive_fail "Check for updates showed \"$(xdotool getwindowname "$box")\", not the program's message"
  shot "$build/e2e-updates.png"
  echo "e2e: the updates message: $build/e2e-updates.png"
  xdotool key Return
  wait_for 10 no_other_window || drive_fail "the updates message did not close on Enter"

  # A drag of the caption moves the window; the settings file keeps where.
  local grab_x=$((PLACE_LEFT + PLACE_WIDTH / 2)) grab_y=$((PLACE_TOP + (cy - PLACE_TOP) / 4))
  xdotool mousemove --sync "$grab_x" "$grab_y" mousedown 1 \
    mousemove --sync $((grab_x + MOVE_X / 2)) $((grab_y + MOVE_Y / 2)) \
    mousemove --sync $((grab_x + MOVE_X)) $((grab_y + MOVE_Y)) mouseup 1
  wait_for 10 placed_at $((PLACE_LEFT + MOVE_X)) $((PLACE_TOP + MOVE_Y)) ||
    drive_fail "a drag of the caption by $MOVE_X,$MOVE_Y did not move the window there:" \
      "$(xdotool getwindowgeometry "$win" | tr '\n' ' ')"

  xdotool key alt+F4
  wait_for 20 no_window || drive_fail "the window is still open 20 s after Alt+F4"
}

if [ "${1:-}" = drive ]; then
  drive "$2"
  exit 0
fi

# ---- the checking side ----------------------------------------------------

for tool in xdotool Xvfb import convert; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing: run scripts/install-deps.sh (packages xdotool, xvfb, imagemagick)"
done
for file in "$build/win64/bin/Tallix.exe" "$build/native/bin/make-sample-db"; do
  [ -e "$file" ] || fail "$file is missing: run make build"
done

work=$(mktemp -d "$build/e2e-run.XXXXXX") || fail "no scratch folder in $build"
trap 'rm -rf "$work"' EXIT
program_dir=$work/program
mkdir "$program_dir"
cp -r "$build/win64/bin/." "$program_dir/"
rm -f "$program_dir/Tallix.ini" "$program_dir"/*.mdb
rm -f "$build/e2e-search.png" "$build/e2e-failure.png" "$build/e2e-comment-word.png" \
  "$build/e2e-updates.png"

databases=()
for n in $(seq "$DB_COUNT"); do
  db=$program_dir/snippets$n.mdb
  ODBCSYSINI=$build/odbc "$build/native/bin/make-sample-db" "$db" "$DB_SNIPPETS" "$n" \
    >/dev/null || fail "make-sample-db could not make $db"
  databases+=("$db")
done
ini=$program_dir/Tallix.ini
"$root/scripts/prepare-settings.sh" "$ini" "${databases[@]}" || fail "no settings file"
printf '[SCREEN]\r\nmaximized= 0\r\ntop=%d\r\nleft=%d\r\nbottom=%d\r\nright=%d\r\n' \
  "$PLACE_TOP" "$PLACE_LEFT" "$PLACE_HEIGHT" "$PLACE_WIDTH" >>"$ini"
sha256sum "${databases[@]}" >"$work/databases.sha256"

# The desktop's browser, as Wine's winebrowser finds it: a stand-in xdg-open
# first on the PATH that notes what it was handed.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>%q\n' "$work/browser.log" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

export TALLIX_BUILD_DIR=$build
TALLIX_DRIVER="$(printf '%q drive %q' "$0" "$work")" TALLIX_RUN_SECONDS=30 \
  "$root/scripts/wine-run.sh" "$program_dir/Tallix.exe" ||
  fail "the run through the program did not go as a user's would (see above)"

failures=0
expect() {
  local key=$1 want=$2 got
  got=$(ini_value "$key")
  if [ "$got" != "$want" ]; then
    echo "e2e: FAILED: $key in the settings file is \"$got\", not \"$want\"" >&2
    failures=$((failures + 1))
  fi
}
expect Last_Search "$COMMENT_WORD"
expect maximized 0
expect left $((PLACE_LEFT + MOVE_X))
expect top $((PLACE_TOP + MOVE_Y))
expect right "$PLACE_WIDTH"
expect bottom "$PLACE_HEIGHT"
for n in $(seq 0 $((DB_COUNT - 1))); do
  expect "DB#${n}name" "Z:$(echo "${databases[$n]}" | tr / '\\')"
done
sha256sum --quiet -c "$work/databases.sha256" >&2 || {
  echo "e2e: FAILED: a database changed although nothing was saved" >&2
  failures=$((failures + 1))
}
[ "$failures" -eq 0 ] || fail "$failures check(s) of what the user keeps"
echo "e2e: searched, moved through the rows, opened a snippet, marked a comment's word," \
  "opened help, checked for updates, closed; settings kept"
echo "[  PASSED  ] 1 test."
