#!/usr/bin/env bash
# Message boxes in a real terminal (tmux, 80x25), drawn by
# tools/message_box_demo over a background of dots: a box of three lines with
# the buttons Yes and No stands where its geometry says and is answered by key
# (Right and Enter give N, a typed y gives Y); a box of three centred lines
# with a time-out of 2 seconds closes by itself with the result 0. Each time
# the dots come back where the box stood.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup message_box_demo message-box-terminal
if ! command -v python3 >/dev/null; then echo "FAIL: python3 not installed"; exit 1; fi

start_case() {  # name, demo mode
  case="$1"
  mkdir -p "$work/$case"
  case_script "$work/$case" -- "$2" > "$work/$case/run.sh"
  echo "sleep 600" >> "$work/$case/run.sh"
  T new-window -d -t main -n "$case" "sh '$work/$case/run.sh'"
}

# Checks a pane dump: rows given as (row, first column, text).
check_pane() {  # pane file, python list of (row, col, text)
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
bad = 0
def framed(cells):
    return '\u2502' + cells.ljust(33) + '\u2502'
for row, col, text in eval(sys.argv[2]):
    line = lines[row - 1] if row - 1 < len(lines) else ""
    got = line[col - 1:col - 1 + len(text)]
    if got != text:
        print(f"  row {row} col {col} shows {got!r}, expected {text!r}")
        bad += 1
sys.exit(1 if bad else 0)
PY
}

# The button box: lines of 31, 26 and 23 with a 13-column bar: Width 31,
# Left 25; rows 8 to 15, columns 23 to 57; the bar on row 13.
button_box="[(8, 23, '┌' + '─' * 33 + '┐'),
  (9, 23, framed(\" Post the period's depreciation?\")),
  (10, 23, framed(' Every asset due is written')),
  (11, 23, framed(' to the general journal.')),
  (12, 23, framed('')),
  (13, 23, framed('  Yes ▄  No ')),
  (14, 23, framed('  ▀▀▀▀▀')),
  (15, 23, '└' + '─' * 33 + '┘'),
  (16, 23, '.' * 35), (7, 1, '.' * 80)]"
answered="[(1, 1, 'Result: '), (2, 1, '.' * 80)] + [(r, 1, '.' * 80) for r in range(8, 17)]"

answer_case() {  # name, keys..., expected result
  local name="$1"; shift
  local want="${!#}"
  start_case "$name" buttons
  if ! wait_for_screen "Post the period"; then fail "the box did not show"; return; fi
  T capture-pane -p -t "main:$case" > "$work/$case/box.pane"
  check_pane "$work/$case/box.pane" "$button_box" || fail "the box is not where its geometry says"
  local k
  for k in "${@:1:$#-1}"; do T send-keys -t "main:$case" "$k"; done
  if ! wait_for_screen "Result: $want"; then fail "no result $want: $(row 1)"; return; fi
  T capture-pane -p -t "main:$case" > "$work/$case/after.pane"
  check_pane "$work/$case/after.pane" "$answered" || fail "the box left cells behind"
  T send-keys -t "main:$case" x
  wait_for_file "$work/$case/status" || true
  [ "$(cat "$work/$case/status" 2>/dev/null)" = "$want" ] || fail "the demo ended with $(cat "$work/$case/status" 2>/dev/null), not $want"
}

answer_case right-enter Right Enter 78
answer_case typed-y y 89

# The time-out box: centred lines of 20, 18 and 15; Width 20, Left 31; rows
# 10 to 14, columns 29 to 52.
timeout_box="[(10, 29, '┌' + '─' * 22 + '┐'),
  (11, 29, '│ The run is complete. │'),
  (12, 29, '│  Closing by itself   │'),
  (13, 29, '│   in two seconds.    │'),
  (14, 29, '└' + '─' * 22 + '┘')]"
start_case timeout timeout
if wait_for_screen "The run is complete."; then
  T capture-pane -p -t "main:$case" > "$work/$case/box.pane"
  check_pane "$work/$case/box.pane" "$timeout_box" || fail "the box is not where its geometry says"
  sleep 1
  T capture-pane -p -t "main:$case" | grep -qF "The run is complete." || fail "the box closed before its time-out"
  if wait_for_screen "Result: 0"; then
    T capture-pane -p -t "main:$case" > "$work/$case/after.pane"
    check_pane "$work/$case/after.pane" "[(r, 1, '.' * 80) for r in range(9, 16)]" || fail "the box left cells behind"
    T send-keys -t "main:$case" x
    wait_for_file "$work/$case/status" || true
    [ "$(cat "$work/$case/status" 2>/dev/null)" = "0" ] || fail "the demo did not end with status 0"
  else
    fail "the box did not close by itself: $(row 1)"
  fi
else
  fail "the box did not show"
fi

# The notice: 44 characters on row 4, columns 17 to 64, rows 3 to 5.
notice="[(3, 17, '┌' + '─' * 46 + '┐'), (4, 17, '│ Please wait: the form runs under this notice │'),
  (5, 17, '└' + '─' * 46 + '┘')]"
start_case form form
if wait_for_screen "Please wait"; then
  T send-keys -t "main:$case" Smith Enter
  if wait_for_screen "Stored: [Smith"; then
    T capture-pane -p -t "main:$case" > "$work/$case/read.pane"
    check_pane "$work/$case/read.pane" "$notice" || fail "the notice did not stay up over the form"
    grep -qF "Name: " "$work/$case/read.pane" || fail "the form is not under the notice"
    T send-keys -t "main:$case" x
    if wait_for_screen "Notice closed"; then
      T capture-pane -p -t "main:$case" > "$work/$case/closed.pane"
      check_pane "$work/$case/closed.pane" "[(r, 1, '.' * 80) for r in range(2, 7)]" || fail "the notice left cells behind"
    else
      fail "the notice did not close: $(row 1)"
    fi
    T send-keys -t "main:$case" x
    wait_for_file "$work/$case/status" || true
    [ "$(cat "$work/$case/status" 2>/dev/null)" = "0" ] || fail "the demo did not end with status 0"
  else
    fail "READ did not store the name: $(row 1)"
  fi
else
  fail "the notice did not show"
fi

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "message boxes answered by key and by time-out; a notice over a form"
