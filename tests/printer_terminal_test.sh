#!/usr/bin/env bash
# The printer wait in a real terminal (tmux, 80x25): with an LPT1 sink that
# cannot be opened, the top row shows "Printer NOT selected." and the wait
# text while the program waits; once the sink can be opened the text arrives
# whole and the top row is put back; Esc instead ends the program on the error
# display with code 160. A sink that takes no byte (a full disk) shows the
# prompt with its cause.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup print_demo printer-terminal

prompt="Printer NOT selected. Waiting for printer.  Press <Esc> to abort."

start_case() {  # name [sink]: the sink is by default a file in a folder that is not there yet
  case="$1"
  local sink="${2:-$work/$1/spool/lpt1.out}"
  mkdir -p "$work/$case"
  T new-window -d -t main -n "$case" "env LPT1='$sink' '$demo'; echo \$? > '$work/$case/status'; sleep 600"
}
ended_with() {  # status: the program ended with it
  wait_for_file "$work/$case/status" || fail "the program did not end"
  [ "$(cat "$work/$case/status" 2>/dev/null)" = "$1" ] || fail "status $(cat "$work/$case/status" 2>/dev/null)"
}

# The sink becomes available while the prompt is up.
start_case ready
if ! wait_for_screen "$prompt"; then
  fail "the wait prompt never appeared"
else
  [ "$(row 1)" = "$prompt" ] || fail "row 1 is '$(row 1)'"
  mkdir -p "$work/$case/spool"
  ended_with 0
  printf 'first line\r\nsecond line\r\n' | cmp -s - "$work/$case/spool/lpt1.out" || fail "the sink does not hold the two lines"
  [ -z "$(row 1)" ] || fail "row 1 was not put back: '$(row 1)'"
  T capture-pane -p -t "main:$case" | grep -qF "print_demo printed" || fail "printing did not go on"
fi

# Esc while the prompt is up.
start_case abort
if ! wait_for_screen "$prompt"; then
  fail "the wait prompt never appeared"
else
  T send-keys -t "main:$case" Escape
  ended_with 160
  screen=$(T capture-pane -p -t "main:$case")
  grep -qF "Device write fault" <<< "$screen" || fail "no 'Device write fault' on the error display"
  grep -qF "Program Aborted by User due to Printer Error." <<< "$screen" || fail "no abort message"
  grep -qF "print_demo printed" <<< "$screen" && fail "printing went on after Esc"
  [ ! -e "$work/$case/spool" ] || fail "something was printed"
fi

# A sink that opens but takes no byte (a full disk): the prompt names the
# cause and stays while it stands, and Esc ends it.
full_prompt="LPT1: no space left on device. Waiting for printer.  Press <Esc> to abort."
start_case full /dev/full
if ! wait_for_screen "$full_prompt"; then
  fail "the wait prompt with the cause never appeared: '$(row 1)'"
else
  [ "$(row 1)" = "$full_prompt" ] || fail "row 1 is '$(row 1)'"
  T send-keys -t "main:$case" Escape
  ended_with 160
  T capture-pane -p -t "main:$case" | grep -qF "Program Aborted by User due to Printer Error." || fail "no abort message"
fi

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "printer wait shown and answered in a real terminal"
