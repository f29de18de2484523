#!/usr/bin/env bash
# The text editor in file mode in a real terminal (tmux, 80x25), through
# tools/edit_file: a file typed into and saved with F2 and ^K D holds the
# bytes typed (read back with cmp against bytes written here); of notes.txt
# and Notes.txt the one named is read and written; a path longer than a
# prompt's field is opened and saved whole; a file of more lines than the
# editor holds opens read-only with the message and is left as it was; a
# save through a symbolic link leaves the link and writes its target. The
# terminal's settings are the same after each edit as before it.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup edit_file edit-file-terminal
mkdir -p "$work/files"
files="$work/files"

start() {  # name text args...: starts the editor in window $case, in $files, until it shows text
  case="$1"; local text="$2"; shift 2
  mkdir -p "$work/$case"
  case_script "$work/$case" -- "$@" > "$work/$case/run.sh"
  T new-window -d -t main -n "$case" "cd '$files' && sh '$work/$case/run.sh'; sleep 600"
  wait_for_screen "$text" || fail "the editor did not open"
}
keys() { T send-keys -t "main:$case" "$@"; sleep 0.3; }
finish() {
  wait_for_file "$work/$case/status" || { fail "the editor did not end"; return; }
  [ "$(cat "$work/$case/status")" = "0" ] || fail "status $(cat "$work/$case/status")"
  cmp -s "$work/$case/stty.before" "$work/$case/stty.after" || fail "terminal settings not restored"
}
same() {  # file bytes-in-printf-form
  printf "$2" > "$work/want"
  cmp -s "$1" "$work/want" || fail "$1 holds $(od -c "$1" | head -5)"
}

# Typing, Enter, a save with F2, more typing and save-and-exit with ^K D.
printf 'first line\r\nsecond\r\n' > "$files/typed.txt"
start typed " Line 1 " typed.txt
row=$(row 2)
case "$row" in *"TYPED.TXT    Line 1     Col 1   Insert    Wrap OFF"*) ;; *) fail "status line: $row" ;; esac
keys -l "New "
keys Enter
keys F2
sleep 0.5
same "$files/typed.txt" 'New\r\nfirst line\r\nsecond\r\n'
same "$files/typed.BAK" 'first line\r\nsecond\r\n'
keys End
keys -l " end"
keys C-k d
finish
same "$files/typed.txt" 'New\r\nfirst line end\r\nsecond\r\n'

# Two files whose names differ only in case: the one named is the one edited.
printf 'upper\n' > "$files/Notes.txt"
printf 'lower\n' > "$files/notes.txt"
start names " Line 1 " notes.txt
wait_for_screen "lower" || fail "notes.txt not shown"
keys -l "X"
keys C-k d
finish
same "$files/notes.txt" 'Xlower\r\n'
same "$files/Notes.txt" 'upper\n'

# A path longer than any prompt field, at entry and at "Load File:".
deep="$files/a_directory_with_a_rather_long_name/and_another_one_below_it_too"
mkdir -p "$deep"
long="$deep/document_with_a_long_name.txt"
printf 'deep\n' > "$long"
start longpath " Line 1 " typed.txt -o NOBACKUP
keys F3
wait_for_screen "Load File:" || fail "no Load File prompt"
keys -l "$long"
keys Enter
wait_for_screen "DOCUMENT_WIT" || fail "the long path was not loaded"
keys -l "Y"
keys F2
keys Escape
finish
same "$long" 'Ydeep\r\n'

# A file of more lines than the editor holds: the message, read-only.
seq 1 1500 | sed 's/$/\r/' > "$files/big.txt"
cp "$files/big.txt" "$work/big.before"
start big "Entire file not loaded." big.txt
wait_for_screen "read-only" || fail "the message does not say read-only"
keys Enter
keys -l "typed"
keys Enter F2
row=$(row 2)
case "$row" in *"ReadOnly"*) ;; *) fail "status line of the cut file: $row" ;; esac
keys C-k d
finish
cmp -s "$files/big.txt" "$work/big.before" || fail "the cut file was written"
[ ! -e "$files/big.BAK" ] || fail "the cut file got a backup"

# A save through a symbolic link writes the target and keeps the link.
mkdir -p "$files/real"
printf 'target\n' > "$files/real/target.txt"
ln -s real/target.txt "$files/link.txt"
start link " Line 1 " link.txt
wait_for_screen "target" || fail "the link's target not shown"
keys -l "L"
keys C-k d
finish
[ -L "$files/link.txt" ] || fail "the link was replaced"
same "$files/real/target.txt" 'Ltarget\r\n'

[ "$failures" -eq 0 ] || exit 1
echo "edit_file terminal test passed"
