#!/usr/bin/env bash
# A print spooler that does not finish, in a real terminal (tmux, 80x25): when
# the program ends, the terminal is put back first (settings as before the
# program) while it waits for the spooler; a signal then ends the wait, the
# spooler is ended and the lost printout is reported. The same when the
# program is ended by a signal: a second one ends the wait.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup print_demo spooler-terminal

# Starts the demo with a spooler that never ends; the pane's script notes the
# terminal settings before and after, the program's pid and status.
start_case() {
  case="$1"; shift
  local d="$work/$case"
  mkdir -p "$d"
  {
    case_script "$d" 'LPT1="|sleep 600"' -- "$@"
    echo "sleep 600"
  } > "$d/run.sh"
  T new-window -d -t main -n "$case" "sh '$d/run.sh'"
}

# The spooler: the demo's child process.
spooler_of() {
  local pid="$1" kids
  kids=$(cat /proc/"$pid"/task/*/children 2>/dev/null || true)
  if [ -z "${kids// /}" ] && command -v ps >/dev/null; then kids=$(ps -o pid= --ppid "$pid" 2>/dev/null || true); fi
  echo "$kids" | tr ' ' '\n' | grep -v '^$' | head -1
}

# While the demo waits for the spooler: the note is on the screen and the
# terminal is already back as it was.
check_waiting() {
  local d="$work/$case"
  if ! wait_for_screen "Waiting for the print spooler to finish"; then fail "no note of the wait"; return 1; fi
  [ ! -s "$d/status" ] || { fail "ended without waiting"; return 1; }
  local tty; tty=$(T display -p -t "main:$case" '#{pane_tty}')
  stty -a < "$tty" > "$d/stty.waiting"
  cmp -s "$d/stty.before" "$d/stty.waiting" || fail "terminal not put back while waiting: $(diff "$d/stty.before" "$d/stty.waiting" | tr '\n' ' ')"
}

check_end() {  # status spooler-pid
  local d="$work/$case"
  if ! wait_for_file "$d/status"; then fail "program did not end"; return; fi
  [ "$(cat "$d/status")" = "$1" ] || fail "exit status $(cat "$d/status"), expected $1"
  if [ -n "$2" ] && kill -0 "$2" 2>/dev/null; then fail "the spooler $2 still runs"; kill "$2" 2>/dev/null || true; fi
  wait_for_file "$d/stty.after" || { fail "no terminal settings after the end"; return; }
  cmp -s "$d/stty.before" "$d/stty.after" || fail "terminal settings differ after the end"
  # The report is wider than the pane: its rows are joined to read it.
  local i
  for i in $(seq 100); do
    T capture-pane -p -J -t "main:$case" | grep -qF 'Printing failed: LPT1: the print spooler "sleep" did not finish and was ended; the printout may be lost' && return
    sleep 0.1
  done
  fail "the lost printout was not reported: $(T capture-pane -p -J -t "main:$case" | grep -F 'Printing' || true)"
}

# 1. A normal end: the program waits for the spooler; SIGTERM ends the wait.
start_case normal
if wait_for_file "$work/$case/pid" && check_waiting; then
  pid=$(cat "$work/$case/pid")
  spooler=$(spooler_of "$pid")
  [ -n "$spooler" ] || fail "no spooler found"
  kill -TERM "$pid"
  check_end 0 "$spooler"
fi

# 2. SIGTERM while the program waits for a key ends it; the wait for the
# spooler comes after the terminal is back, and a second SIGTERM ends it.
start_case signal --wait-key
if wait_for_screen "Press a key to end."; then
  pid=$(cat "$work/$case/pid")
  spooler=$(spooler_of "$pid")
  [ -n "$spooler" ] || fail "no spooler found"
  kill -TERM "$pid"
  if check_waiting; then
    kill -TERM "$pid"
    check_end 143 "$spooler"
  fi
else
  fail "program never asked for a key"
fi

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "a hung spooler leaves the terminal restored and ends on a signal"
