# shellcheck shell=bash
# Helpers both end-to-end runs share; sourced by run-e2e.sh and
# run-e2e-access.sh, which set E2E_NAME (the prefix of their messages) and
# E2E_TITLE (the test's name in their closing line) first.

# The closing lines in GoogleTest's words, which scripts/run-tests.sh sums.
fail() {
  echo "$E2E_NAME: FAILED: $*" >&2
  echo "[  FAILED  ] 1 test, $E2E_TITLE."
  exit 1
}

# Polls command until it succeeds, at most seconds; false when it never did.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

shot() { import -window root "$1" 2>/dev/null; }

# "#RRGGBB" of one pixel of a screenshot.
pixel_at() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | awk 'NR == 2 { print $3 }'
}

# The first y in [y0, y1) of column x whose pixel is colour, or nothing.
first_y_of() {
  local file=$1 x=$2 y0=$3 y1=$4 colour=$5
  convert "$file" -crop "1x$((y1 - y0))+$x+$y0" +repage -depth 8 txt:- |
    awk -v c="$colour" -v y0="$y0" \
      'NR > 1 && $3 == c { split($1, p, "[,:]"); print y0 + p[2]; exit }'
}

# The visible windows that were not there when note_windows last ran (a
# menu or a message box); false when there is none, so that wait_for can
# wait for one.
note_windows() { known_windows=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort); }
other_windows() {
  xdotool search --onlyvisible --name '' 2>/dev/null | sort | comm -13 <(echo "$known_windows") - |
    grep .
}

# A value of the settings file $ini, as the user keeps it.
# shellcheck disable=SC2154 # ini is set by the run that sources this
ini_value() { tr -d '\r' <"$ini" | awk -F= -v k="$1" '$1 == k { sub(/^ /, "", $2); print $2 }'; }
