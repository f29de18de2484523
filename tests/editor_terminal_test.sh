#!/usr/bin/env bash
# The text editor in a real terminal (tmux, 80x25): tools/memo_edit_demo opens
# the note of a sample asset in the notes window, the user types two lines
# and saves with ^W, and an independent reader (dbfread) reads the note back;
# opened read-only ("PLAIN"), as the history browser opens notes, whatever is
# typed leaves the record and its note as they were.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup memo_edit_demo editor-terminal
"${DEPR_BINARY_DIR:?}/tools/make_company" "$work/co" > /dev/null

start() {  # name options
  case="$1"
  mkdir -p "$work/$case"
  case_script "$work/$case" -- ASSETS.DBF 1 "$2" > "$work/$case/run.sh"
  T new-window -d -t main -n "$case" "cd '$work/co' && sh '$work/$case/run.sh'; sleep 600"
  wait_for_screen ">> MEMO <<" || fail "the notes window did not open"
}
keys() { T send-keys -t "main:$case" "$@"; sleep 0.3; }
finish() {
  wait_for_file "$work/$case/status" || fail "the editor did not end"
  [ "$(cat "$work/$case/status" 2>/dev/null)" = "0" ] || fail "status $(cat "$work/$case/status" 2>/dev/null)"
}
note() {  # the raw memo field and the note's text of record 1
  /usr/bin/python3 - "$work/co/ASSETS.DBF" <<'PY'
import sys, dbfread
raw = dbfread.DBF(sys.argv[1], raw=True, load=True).records[0]["NOTES"]
text = dbfread.DBF(sys.argv[1], load=True).records[0]["NOTES"] or ""
print(repr(raw.strip()), repr(text))
PY
}

start edit ""
status_row=$(row 12)
case "$status_row" in
  *" >> MEMO <<  Line 1     Col 1   Insert    Wrap OFF"*) ;;
  *) fail "status line: $status_row" ;;
esac
keys -l "Hello note"
keys Enter
keys -l "second line"
wait_for_screen "second line" || fail "typed text not shown"
keys C-w
finish
saved=$(note)
echo "note saved: $saved"
case "$saved" in
  *"'Hello note\\r\\nsecond line"*) ;;
  *) fail "note read back: $saved" ;;
esac

start plain "PLAIN"
wait_for_screen "Hello note" || fail "the note is not shown"
keys -l "xyz"
keys Enter BSpace DC C-y C-t
keys C-w
finish
after=$(note)
[ "$after" = "$saved" ] || fail "read-only edit changed the note: $saved -> $after"

[ "$failures" -eq 0 ] || exit 1
echo "editor terminal test passed"
