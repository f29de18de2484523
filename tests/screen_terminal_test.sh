#!/usr/bin/env bash
# The system's screens in a real terminal (tmux, 80x25): the history
# browser's QM300 and its help screens over it, and the report's
# SELECTION.SQZ, shown by tools/screen_demo, read back from the pane as text,
# show exactly the glyphs of their text sources, each where it belongs.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup screen_demo screen-terminal
if ! command -v python3 >/dev/null; then echo "FAIL: python3 not installed"; exit 1; fi
src="${DEPR_SOURCE_DIR:?}"
sqz="$DEPR_BINARY_DIR/tools/screens/SELECTION.SQZ"

run_case() {  # name, the text to wait for, demo arguments...
  case="$1"; local wait_text="$2"; shift 2
  local args="" a
  for a in "$@"; do args="$args '$a'"; done
  T new-window -d -t main -n "$case" "'$demo' $args; echo \$? > '$work/$case.status'; sleep 600"
  if ! wait_for_screen "$wait_text"; then fail "the screen did not show"; return; fi
  T capture-pane -p -t "main:$case" > "$work/$case.pane"
  T send-keys -t "main:$case" x
  wait_for_file "$work/$case.status" || true
  [ "$(cat "$work/$case.status" 2>/dev/null)" = "0" ] || fail "the demo did not end with status 0"
}

run_case qm300 "Fixed Asset History" lib QM300
run_case aacct "This is the account" lib QM300 AACCT
run_case assetno "It may be any combination" lib QM300 ASSETNO
run_case more2 "Special Keys" lib QM300 MORE2
run_case selection "╔" file "$sqz"

/usr/bin/python3 - "$work" "$src" <<'PY' || failures=$((failures + 1))
import os, sys
work, src = sys.argv[1:3]

def layer(screen, path):
    """Puts the text of a source on the screen (80 x 25 characters)."""
    rows, text, section = {}, [], None
    for line in open(path, encoding="utf-8").read().split("\n"):
        if section == "text":
            if line == "attr": break
            text.append(line); continue
        w = line.split()
        if w and w[0] == "rows": top = int(w[1])
        if w and w[0] == "cols": left, right = int(w[1]), int(w[2])
        if w and w[0] == "text": section = "text"
    for r, line in enumerate(text):
        line = line.ljust(right - left + 1)
        row = list(screen[top + r - 1])
        row[left - 1:right] = line
        screen[top + r - 1] = "".join(row)

def expected(*sources):
    screen = [" " * 80 for _ in range(25)]
    for s in sources: layer(screen, os.path.join(src, s))
    return [row.rstrip() for row in screen]

qm = "browser/screens/qm300.scr"
cases = {"qm300": expected(qm), "aacct": expected(qm, "browser/screens/aacct.scr"),
         "assetno": expected(qm, "browser/screens/assetno.scr"), "more2": expected(qm, "browser/screens/more2.scr"),
         "selection": expected("tools/screens/selection.scr")}
bad = 0
for name, want in cases.items():
    path = os.path.join(work, name + ".pane")
    if not os.path.exists(path): continue
    got = [l.rstrip() for l in open(path, encoding="utf-8").read().split("\n")[:25]]
    got += [""] * (25 - len(got))
    for row, (g, w) in enumerate(zip(got, want), 1):
        if g != w:
            print(f"FAIL [{name}]: row {row} shows {g!r}\n    expected {w!r}")
            bad += 1
            break
sys.exit(1 if bad else 0)
PY

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "screens shown as their sources"
