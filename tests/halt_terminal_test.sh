#!/usr/bin/env bash
# The error display in a real terminal (tmux, 80x25): "Program halted." and the
# message at the top, the exit status is the code's low eight bits, and the
# terminal is back in its normal mode afterwards (settings as before the
# program, echo and line editing work). The same when SIGTERM comes while the
# program waits for a key.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup halt_demo halt-terminal

# Starts the demo with the given arguments in a new window. The pane's script
# notes the terminal settings before and after, the program's pid and status,
# then reads a typed line. $prefix, when set, goes before the command (a
# redirection).
start_case() {
  case="$1"; shift
  local d="$work/$case"
  mkdir -p "$d"
  {
    case_script "$d" ${prefix:+"$prefix"} -- "$@"
    echo "printf 'type: '"
    echo "read line; echo \"\$line\" > '$d/line'"
    echo "sleep 600"
  } > "$d/run.sh"
  T new-window -d -t main -n "$case" "sh '$d/run.sh'"
}

# After the program: the exit status, the terminal settings as before, and a
# typed line that is echoed and arrives whole (canonical mode, Enter as line end).
check_end() {
  local d="$work/$case" want="$1"
  if ! wait_for_file "$d/status"; then fail "program did not end"; return; fi
  local got; got=$(cat "$d/status")
  [ "$got" = "$want" ] || fail "exit status $got, expected $want"
  wait_for_file "$d/stty.after" || { fail "no terminal settings after the end"; return; }
  cmp -s "$d/stty.before" "$d/stty.after" || fail "terminal settings differ after the end: $(diff "$d/stty.before" "$d/stty.after" | tr '\n' ' ')"
  grep -Eq '(^| )icanon( |;|$)' "$d/stty.after" || fail "icanon is off after the end"
  grep -Eq '(^| )echo( |;|$)' "$d/stty.after" || fail "echo is off after the end"
  wait_for_screen "type:" || { fail "no prompt after the end"; return; }
  T send-keys -t "main:$case" "hello wxyz" BSpace BSpace BSpace "orld" Enter
  if ! wait_for_file "$d/line"; then fail "typed line never arrived"; return; fi
  [ "$(cat "$d/line")" = "hello world" ] || fail "typed line read as '$(cat "$d/line")'"
  wait_for_screen "type: hello world" || fail "typed line was not echoed"
}

check_display() {  # code text message-row: the rows at the top of the screen
  [ "$(row 1)" = "" ] || fail "row 1 is '$(row 1)'"
  [ "$(row 2)" = "Program halted." ] || fail "row 2 is '$(row 2)'"
  [ "$(row 3)" = "$1" ] || fail "row 3 is '$(row 3)', expected '$1'"
  [ "$(row 4)" = "$2" ] || fail "row 4 is '$(row 4)', expected '$2'"
}

dashes=$(printf '%80s' '' | tr ' ' '-')

# 1. Errors shown: the display and the halt with the code's low eight bits.
# After the end the last screen stays; the line end the terminal gets for the
# shell may have moved it up by a row.
start_case halt 1300 "Cannot read SELECTION.SQZ [PopObj]"
if wait_for_file "$work/$case/status"; then
  top=$(T capture-pane -p -t "main:$case" | grep -nxF "Program halted." | head -1 | cut -d: -f1)
  if [ "$top" != 1 ] && [ "$top" != 2 ]; then
    fail "\"Program halted.\" not at the top (row '$top')"
  else
    [ "$(row $((top + 1)))" = "Error # 1300 (File format not supported)" ] || fail "heading row is '$(row $((top + 1)))'"
    [ "$(row $((top + 2)))" = "Cannot read SELECTION.SQZ [PopObj]" ] || fail "message row is '$(row $((top + 2)))'"
    [ "$(row $((top + 3)))" = "$dashes" ] || fail "dash row is '$(row $((top + 3)))'"
  fi
fi
check_end 20

# 2. The display waits for a key, then halts.
start_case waitafter --wait-after 1019 "No memo field in ASSETS [EditMemo]"
if wait_for_screen "Press any key to continue."; then
  # The heading is wider than 80 columns and wraps onto a second row; the
  # window counts it, so the empty first row and "Program halted." stay.
  [ "$(row 1)" = "" ] || fail "row 1 is '$(row 1)'"
  [ "$(row 2)" = "Program halted." ] || fail "row 2 is '$(row 2)'"
  row 3 | grep -qF "Error # 1019 (Invalid memo operation: database not open" || fail "row 3 is '$(row 3)'"
  [ "$(row 5)" = "No memo field in ASSETS [EditMemo]" ] || fail "message row is '$(row 5)'"
  [ "$(row 6)" = "Press any key to continue." ] || fail "prompt row is '$(row 6)'"
  [ "$(row 7)" = "$dashes" ] || fail "dash row is '$(row 7)'"
  [ ! -s "$work/$case/status" ] || fail "ended before a key was pressed"
  T send-keys -t "main:$case" x
else
  fail "display never asked for a key"
fi
check_end 251

# 3. SIGTERM while the display waits for its key.
start_case termdisplay --wait-after 222 "Index ASSETS.IND [SET_INDEX_TO]"
if wait_for_screen "Press any key to continue."; then
  check_display "Error # 222 (Corrupted index file)" "Index ASSETS.IND [SET_INDEX_TO]"
  kill -TERM "$(cat "$work/$case/pid")"
else
  fail "display never asked for a key"
fi
check_end 143

# 4. SIGTERM while the program waits for a key before any error.
start_case termkey --wait-first 222 "never raised"
if wait_for_screen "Press a key to raise the error."; then
  kill -TERM "$(cat "$work/$case/pid")"
else
  fail "program never asked for a key"
fi
check_end 143

# 5. Standard output redirected to a file: the program still draws on the
# terminal and reads its keys there; the file gets nothing of the screen.
prefix=">$work/redirected/out.log" start_case redirected --wait-first 222 "Index ASSETS.IND [SET_INDEX_TO]"
if wait_for_screen "Press a key to raise the error."; then
  T send-keys -t "main:$case" x
  if wait_for_screen "Program halted."; then
    top=$(T capture-pane -p -t "main:$case" | grep -nxF "Program halted." | head -1 | cut -d: -f1)
    [ "$(row $((top + 1)))" = "Error # 222 (Corrupted index file)" ] || fail "heading row is '$(row $((top + 1)))'"
  else
    fail "no error display after the key"
  fi
else
  fail "program never asked for a key on the terminal"
fi
check_end 222
[ ! -s "$work/redirected/out.log" ] || fail "the screen went to the redirected output: $(head -c 80 "$work/redirected/out.log" | od -c | head -2)"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "all terminal cases passed"
