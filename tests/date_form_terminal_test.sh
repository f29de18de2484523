#!/usr/bin/env bash
# A date form in a real terminal (tmux, 80x25), typed as a user would: an
# impossible date is refused and the cursor goes back to the field's start;
# it is corrected with insert mode on and off; the value stored and the mode
# are read back from the pane (tools/date_form_demo).
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup date_form_demo date-form-terminal

cursor_x() { T display -p -t "main:$case" '#{cursor_x}'; }

expect_row() {  # row text what: waits up to 10 s for the row to read so
  local i
  for i in $(seq 100); do [ "$(row "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "$3: row $1 reads '$(row "$1")'"
}

expect_cursor() {  # column (0-based) what: waits up to 10 s
  local i
  for i in $(seq 100); do [ "$(cursor_x)" = "$1" ] && return 0; sleep 0.1; done
  fail "$2: the cursor is at $(cursor_x), not $1"
}

start_case() {
  case="$1"
  T new-window -d -t main -n "$case" "'$demo'; echo \$? > '$work/$case.status'; sleep 600"
  wait_for_screen "Period ending date:" || fail "the form did not show"
}

finish_case() {
  T send-keys -t "main:$case" x
  wait_for_file "$work/$case.status" || true
  [ "$(cat "$work/$case.status" 2>/dev/null)" = "0" ] || fail "the demo did not end with status 0"
}

label="         Period ending date: "

# The field starts at column 30 (label at 10, twenty characters): cursor_x 29.
start_case corrected
T send-keys -t "main:$case" "0230" "96"
expect_row 5 "${label}02/30/96" "the typed date"
expect_cursor 29 "after the refusal, the field's start"
# Month typed over, then the day: insert "2" before "30" (the 0 before the
# slash is lost: 23), overwrite mode again and "8" over the 3.
T send-keys -t "main:$case" "02"
expect_cursor 32 "past the slash"
T send-keys -t "main:$case" IC "2"
expect_row 5 "${label}02/23/96" "insert shifts the day only"
T send-keys -t "main:$case" IC "8" Enter
expect_row 7 "         Stored: [02/28/96]  result 0  insert off" "the corrected date"
finish_case

# Delete and Backspace clear the day without touching the slashes; the new
# day and the year are typed in insert mode, which stays on.
start_case insert_on
T send-keys -t "main:$case" "1231" Left DC
expect_row 5 "${label}12/3 /" "Delete"
T send-keys -t "main:$case" BSpace
expect_row 5 "${label}12/  /" "Backspace"
expect_cursor 32 "after Backspace"
T send-keys -t "main:$case" IC "01" "99"
expect_row 7 "         Stored: [12/01/99]  result 0  insert on" "typed in insert mode"
finish_case

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "date form typed and corrected"
