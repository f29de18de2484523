#!/usr/bin/env bash
# Framed boxes in a real terminal (tmux, 80x25): a double-line box and a
# single-line box with shadows, drawn by the video routines (tools/box_demo),
# show the right glyphs and colours, read back from the pane with its escapes;
# then the same with the monochrome attributes (DEPR_MONO=1).
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup box_demo box-terminal
if ! command -v python3 >/dev/null; then echo "FAIL: python3 not installed"; exit 1; fi
T set-option -g default-terminal tmux-256color >/dev/null 2>&1 || true

run_case() {  # name mono
  local name="$1" mono="$2" i
  T new-window -d -t main -n "$name" "env DEPR_MONO=$mono '$demo'; echo \$? > '$work/$name.status'; sleep 600"
  for i in $(seq 600); do
    T capture-pane -p -t "main:$name" | grep -qF "Press any key" && break
    sleep 0.1
  done
  T capture-pane -p -e -t "main:$name" > "$work/$name.screen"
  T send-keys -t "main:$name" x
  for i in $(seq 600); do [ -s "$work/$name.status" ] && break; sleep 0.1; done
  if [ "$(cat "$work/$name.status" 2>/dev/null)" != "0" ]; then
    echo "FAIL [$name]: the demo did not end with status 0"
    failures=$((failures + 1))
  fi
  if ! python3 - "$work/$name.screen" "$mono" <<'PY'
import re, sys

path, mono = sys.argv[1], sys.argv[2] == "1"
lines = open(path, encoding="utf-8").read().split("\n")

# The pane as cells: character and the SGR state it was drawn in. The state
# carries over from one line to the next, as tmux writes it.
st = dict(fg=None, bg=None, bold=False, reverse=False, hidden=False)
def parse(line):
    global st
    cells = []
    i = 0
    while i < len(line):
        m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
        if m:
            codes = [int(c) if c else 0 for c in m.group(1).split(";")]
            k = 0
            while k < len(codes):
                c = codes[k]
                if c == 0: st = dict(fg=None, bg=None, bold=False, reverse=False, hidden=False)
                elif c == 1: st["bold"] = True
                elif c == 7: st["reverse"] = True
                elif c == 8: st["hidden"] = True
                elif c == 22: st["bold"] = False
                elif c == 27: st["reverse"] = False
                elif c == 28: st["hidden"] = False
                elif 30 <= c <= 37 or 90 <= c <= 97: st["fg"] = c
                elif c == 39: st["fg"] = None
                elif 40 <= c <= 47 or 100 <= c <= 107: st["bg"] = c
                elif c == 49: st["bg"] = None
                elif c in (38, 48):
                    if k + 1 < len(codes) and codes[k + 1] == 5: k += 2
                    elif k + 1 < len(codes) and codes[k + 1] == 2: k += 4
                k += 1
            i += m.end()
            continue
        if line[i] == "\x1b":  # another escape: skip it
            m = re.match(r"\x1b\[[0-9;?]*[A-Za-z]", line[i:])
            i += m.end() if m else 1
            continue
        cells.append((line[i], dict(st)))
        i += 1
    return cells

screen = [parse(l) for l in lines[:25]]
errors = []

def cell(col, row):
    cells = screen[row - 1]
    return cells[col - 1] if col - 1 < len(cells) else (" ", {})

def expect_text(col, row, text, what):
    got = "".join(cell(col + k, row)[0] for k in range(len(text)))
    if got != text: errors.append(f"{what}: row {row} col {col} shows {got!r}, expected {text!r}")

def expect_style(cols, rows, what, **want):
    for row in rows:
        for col in cols:
            st = cell(col, row)[1]
            for key, value in want.items():
                if st.get(key) != value:
                    errors.append(f"{what}: cell {col},{row} has {key}={st.get(key)!r}, expected {value!r}")
                    return

def box(x1, y1, x2, y2, glyphs, title, text_row):
    tl, h, tr, v, bl, br = glyphs
    inner = x2 - x1 - 1
    left = (x2 - x1 - len(title)) // 2
    top = tl + h * (left) + title + h * (inner - left - len(title)) + tr
    expect_text(x1, y1, top, f"top edge of {title.strip()}")
    for row in range(y1 + 1, y2):
        if row == text_row:
            expect_text(x1, row, v, f"side of {title.strip()}")
            expect_text(x2, row, v, f"side of {title.strip()}")
        else:
            expect_text(x1, row, v + " " * inner + v, f"sides of {title.strip()}")
    expect_text(x1, y2, bl + h * inner + br, f"bottom edge of {title.strip()}")

def shadow_cells(x1, y1, x2, y2):
    right = [(c, r) for r in range(y1 + 1, y2 + 2) for c in (x2 + 1, x2 + 2)]
    below = [(c, y2 + 1) for c in range(x1 + 2, x2 + 1)]
    return right + below

double = (x1, y1, x2, y2) = (5, 3, 35, 12)
single = (42, 5, 75, 15)
box(*double, "╔═╗║╚╝", " Double ", 7)
box(*single, "┌─┐│└┘", " Single ", 10)
expect_text(12, 7, "yellow on blue", "text in the double box")
expect_text(50, 10, "white on red", "text in the single box")
for (c, r) in shadow_cells(*double) + shadow_cells(*single):
    if cell(c, r)[0] != ".": errors.append(f"shadow cell {c},{r} lost its character")

if not mono:
    frame = dict(fg=93, bg=44)        # yellow on blue (PC 1Eh)
    frame2 = dict(fg=97, bg=41)       # bright white on red (PC 4Fh)
    shade = dict(fg=90, bg=40)        # dark grey on black (PC 08h)
    plain = dict(fg=37, bg=40)        # light grey on black (PC 07h)
else:
    frame = dict(reverse=True, bold=False, hidden=False)   # 70h: inverse
    frame2 = dict(reverse=False, bold=True, hidden=False)  # 0Fh: bright
    shade = dict(hidden=True)                               # 08h: not shown
    plain = dict(reverse=False, bold=False, hidden=False)   # 07h: normal

expect_style(range(5, 36), [3, 12], "double frame", **frame)
expect_style([5, 35], range(4, 12), "double sides", **frame)
expect_style(range(6, 35), [4, 11], "double inside", **frame)
expect_style(range(42, 76), [5, 15], "single frame", **frame2)
expect_style([42, 75], range(6, 15), "single sides", **frame2)
for (c, r) in shadow_cells(*double) + shadow_cells(*single):
    expect_style([c], [r], "shadow", **shade)
expect_style([36, 37], [3], "beside the top edge", **plain)
expect_style([38], range(3, 14), "right of the shadow", **plain)
expect_style([5, 6], [13], "left of the bottom shadow", **plain)
expect_style(range(1, 81), [1, 2, 17, 18], "background", **plain)

for e in errors[:20]: print("  " + e)
sys.exit(1 if errors else 0)
PY
  then
    echo "FAIL [$name]: the pane does not show the boxes as drawn"
    failures=$((failures + 1))
  fi
}

run_case colour 0
run_case mono 1

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "boxes shown correctly in colour and monochrome"
