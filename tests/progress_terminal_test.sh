#!/usr/bin/env bash
# The progress window in a real terminal (tmux, 80x25): tools/progress_demo
# writes a table of 100,000 records and walks it under a "Please wait" notice
# and the report's scaled window (10, 14)-(70, 16), "WITHSCALE". Screenshots
# taken during the walk show the bar on row 15 growing (never shrinking) from
# column 14, over the scale on row 16; at the end of the walk it is full
# (52 cells); closing the window brings back the dots it covered.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup progress_demo progress-terminal
if ! command -v python3 >/dev/null; then echo "FAIL: python3 not installed"; exit 1; fi

case=walk
mkdir -p "$work/$case"
cd "$work/$case"
# The demo paces its walk with real sleeps, so that screenshots catch it.
case_script "$work/$case" DEPR_INSTANT_DELAYS=0 -- 100000 20 > run.sh
echo "sleep 600" >> run.sh
T new-window -d -t main -c "$work/$case" -n "$case" "sh '$work/$case/run.sh'"

if ! wait_for_screen "Please wait"; then fail "the notice did not show: $(row 1)"; fi
shots=0
for i in $(seq 1200); do
  T capture-pane -p -t "main:$case" > "$work/$case/shot.$i"
  shots=$i
  grep -qF "Walk done" "$work/$case/shot.$i" && break
  sleep 0.1
done
T send-keys -t "main:$case" x
wait_for_screen "Window closed" || fail "the window did not close: $(row 1)"
T capture-pane -p -t "main:$case" > "$work/$case/closed"
T send-keys -t "main:$case" x
wait_for_file "$work/$case/status" || true
[ "$(cat "$work/$case/status" 2>/dev/null)" = "0" ] || fail "the demo did not end with status 0"

/usr/bin/python3 - "$work/$case" "$shots" <<'PY' || failures=$((failures + 1))
import sys
d, shots = sys.argv[1], int(sys.argv[2])
bad = []
def rows(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    return lines + [""] * (25 - len(lines))
def bar(lines):
    cells = lines[14][13:65].ljust(52)   # row 15, columns 14 to 65
    n = len(cells) - len(cells.lstrip("█"))
    rest = cells[n:]
    if rest[:1] == "▌": rest = rest[1:]
    if rest.strip(): return None          # something else in the bar's cells
    return n
lengths = []
for i in range(1, shots + 1):
    lines = rows(f"{d}/shot.{i}")
    if "Please wait" not in "".join(lines): continue
    if lines[13][9:10] != "╔" or lines[16][9:10] != "╚": continue
    n = bar(lines)
    if n is None: bad.append(f"shot {i}: row 15 holds {lines[14][13:65]!r}"); continue
    if not lines[15][13:66].startswith("0∙∙∙∙10∙∙∙20") or not lines[15][13:66].endswith("90∙∙100%"):
        bad.append(f"shot {i}: the scale row holds {lines[15][13:66]!r}")
    lengths.append(n)
if not lengths: bad.append("no screenshot showed the window")
if any(b < a for a, b in zip(lengths, lengths[1:])): bad.append(f"the bar shrank: {lengths}")
moving = sorted(set(n for n in lengths if 0 < n < 52))
if len(moving) < 3: bad.append(f"the bar was not seen moving: lengths {lengths}")
last = rows(f"{d}/shot.{shots}")
if "Walk done: 100000 records" not in last[0]: bad.append(f"the walk did not end: {last[0]!r}")
elif bar(last) != 52: bad.append(f"the bar is not full at the end: {last[14]!r}")
closed = rows(f"{d}/closed")
for r in range(2, 19):
    if closed[r - 1] != "." * 80: bad.append(f"row {r} after closing: {closed[r - 1]!r}")
for b in bad[:10]: print("FAIL [walk]: " + b)
sys.exit(1 if bad else 0)
PY

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "the progress window moved over the walk and ended full"
