#!/usr/bin/env bash
# The cursor shapes in a real terminal (tmux, 80x25): the overwrite cursor
# shows as a blinking underline and the insert cursor as a blinking block
# (the cursor-style sequences the program sends, read from the pane's
# output), and the terminal's own style is put back at the end.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup cursor_demo cursor-terminal

case=cursor
d="$work/$case"
mkdir -p "$d"
# The pane waits until its output is piped to a file, then runs the demo.
T new-window -d -t main -n "$case" "while [ ! -e '$d/go' ]; do sleep 0.05; done; '$demo'; echo \$? > '$d/status'; sleep 600"
T pipe-pane -o -t "main:$case" "cat > '$d/out'"
touch "$d/go"

esc=$(printf '\033')
if wait_for_screen "Overwrite cursor. Press a key."; then
  sleep 0.2
  grep -qF "${esc}[3 q" "$d/out" || fail "no underline cursor for overwrite"
  grep -qF "${esc}[1 q" "$d/out" && fail "block cursor before insert mode"
  T send-keys -t "main:$case" x
  if wait_for_screen "Insert cursor. Press a key."; then
    sleep 0.2
    grep -qF "${esc}[1 q" "$d/out" || fail "no block cursor for insert"
    T send-keys -t "main:$case" x
  else
    fail "no insert prompt"
  fi
else
  fail "no overwrite prompt"
fi
wait_for_file "$d/status" || fail "the program did not end"
[ "$(cat "$d/status" 2>/dev/null)" = 0 ] || fail "status $(cat "$d/status" 2>/dev/null)"
sleep 0.2
# The last style sequence is the terminal's own again.
last=$(grep -ao "${esc}\[[0-9] q" "$d/out" | tail -1 | tr -d '\033')
[ "$last" = "[0 q" ] || fail "the cursor style was not put back (last: '$last')"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "insert and overwrite cursors differ and the style is put back"
