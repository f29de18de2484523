#!/usr/bin/env bash
# The text editor in a real terminal (tmux, 80x25): tools/memo_edit_demo opens
# the note of a sample asset in the notes window, the user types two lines
# and saves with ^W, and an independent reader (dbfread) reads the note back;
# opened read-only ("PLAIN"), as the history browser opens notes, whatever is
# typed leaves the record and its note as they were. A note line longer than
# an editor line, written by another program, is shown wrapped and saved
# again with every one of its characters.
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

# Another program's note on record 2: one line of 300 characters in words. It
# shows as two lines, broken after the last blank within 255 characters; an X
# typed at the start of the second is saved with every other character.
/usr/bin/python3 - "$work/co/ASSETS.DBF" "$work/co/ASSETS.DBT" <<'PY'
import os, struct, sys
dbf, dbt = sys.argv[1], sys.argv[2]
line = " ".join("w%03d" % i for i in range(60))[:300]
with open(dbt, "r+b") as f:
    size = os.path.getsize(dbt)
    block = (size + 511) // 512
    f.seek(block * 512)
    f.write(line.encode() + b"\r\n\x1a\x1a")
with open(dbf, "r+b") as f:
    head = f.read(32)
    header_len, record_len = struct.unpack("<HH", head[8:12])
    offset, fields = 1, []
    while True:
        d = f.read(32)
        if d[0] == 0x0D: break
        fields.append((d[:11].split(b"\0")[0].decode(), d[16]))
    for name, length in fields:
        if name == "NOTES": break
        offset += length
    f.seek(header_len + record_len + offset)
    f.write(str(block).rjust(10).encode())
open(os.path.join(os.path.dirname(dbf), "long.txt"), "w").write(line)
PY
long=$(cat "$work/co/long.txt")
mkdir -p "$work/long"
case=long
case_script "$work/long" -- ASSETS.DBF 2 "" > "$work/long/run.sh"
T new-window -d -t main -n long "cd '$work/co' && sh '$work/long/run.sh'; sleep 600"
wait_for_screen ">> MEMO <<" || fail "the notes window did not open"
wait_for_screen "w000 w001" || fail "the long line is not shown"
keys Down
keys -l "X"
keys C-w
finish
/usr/bin/python3 - "$work/co/ASSETS.DBF" "$long" <<'PY' || fail "the long line did not come back whole"
import sys, dbfread
text = dbfread.DBF(sys.argv[1], load=True).records[1]["NOTES"] or ""
lines = [l for l in text.split("\r\n") if l]
assert all(len(l) <= 255 for l in lines), lines
long = sys.argv[2]
assert "".join(lines) == long[:255] + "X" + long[255:], repr(text)
PY

[ "$failures" -eq 0 ] || exit 1
echo "editor terminal test passed"
