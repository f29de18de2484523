#!/usr/bin/env bash
# The calculation runs headless on a fixture company, with its keys
# scripted: the period date refused when it was calculated last (date.lst
# read with CR LF, LF or CR), when it is invalid, empty, or after the
# fiscal-year end; N to either question changes no file; a confirmed run
# replaces date.lst whole and changes only the calculated fields.
set -euo pipefail
source "$(dirname "$0")/lib/run_test.sh"
run_test_setup programs/depreciation-calc tools/make_company

/usr/bin/python3 - "$work" <<'PY'
import os, sys
from period_end import *

work = sys.argv[1]
base = os.path.join(work, "base")
make_company(base)
# Indexes built once, so that the snapshots below hold them.
rc, _ = run(CALC, base, ["1"], "123126yyn")
check(rc == 0 and os.path.exists(os.path.join(base, "ASSETS.IND")), "a first run builds the indexes")
check(not os.path.exists(os.path.join(base, "date.lst")), "N to the second question writes no date.lst")

def fresh(name, date_lst=None):
    return fresh_copy(base, name, date_lst)

def rows(screen):
    return screen.split("\n")

# --- Date entry: what is refused stays on the date, with its box.
refusals = [
    # (name, date.lst, keys, box text or None)
    ("same date, CR LF", b"12/31/26\r\n", "123126", "Depreciation Already Calculated for this Date"),
    ("same date, LF", b"12/31/26\n", "123126", "Depreciation Already Calculated for this Date"),
    ("same date, CR", b"12/31/26\r", "123126", "Depreciation Already Calculated for this Date"),
    ("invalid date", None, "023026", "MM/DD/YY 02/30/26"),  # READ keeps it in the field
    ("after the fiscal-year end", None, "013127", "Period is after the Fiscal Year End 12/31/26"),
    ("empty date", None, "\r", None),
    # The month of the last calculation, on any of its days.
    ("another day of the month", b"01/31/26\r\n", "011526", "Depreciation Already Calculated for this Date"),
    ("February 29th after the 28th", b"02/28/24\r\n", "022924", "Depreciation Already Calculated for this Date"),
    ("a month end as typed by hand", b"02/29/24\r\n", "022824", "Depreciation Already Calculated for this Date"),
]
for name, lst, keys, box in refusals:
    d = fresh("refuse", lst)
    before = snapshot(d)
    rc, screen = run(CALC, d, ["1"], keys)
    check(rc == 3, f"{name}: the date is asked again (status {rc})")
    r = rows(screen)
    field = "MM/DD/YY 02/30/26" if box and box.startswith("MM/DD/YY") else "MM/DD/YY   /  /"
    check(len(r) > 9 and "Enter Period Ending Date for Depreciation " + field in r[7],
          f"{name}: the date field shows {field!r}: {r[7] if len(r) > 7 else ''!r}")
    check(all("Are You sure" not in l for l in r), f"{name}: the confirmation is not asked")
    if box:
        check(box in screen, f"{name}: the box says {box!r}")
    same_files(before, snapshot(d), name)

# --- Dates next to the last calculation's month are not refused.
for name, lst, keys in [("the month after", b"01/31/26\r\n", "020126"), ("the month before", b"02/28/24\r\n", "013124"),
                        ("the same month a year on", b"01/31/25\r\n", "013126"),
                        ("date.lst holding no date", b"13/45/26\r\n", "013126")]:
    d = fresh("accept", lst)
    rc, screen = run(CALC, d, ["1"], keys)
    check("Are You sure this is the correct date?" in screen and "Already Calculated" not in screen,
          f"{name}: the date is taken and its confirmation asked")

# --- N to either question: nothing changes, date.lst keeps the old date.
for name, keys in [("N to the first question", "123126yn"), ("N to the second question", "123126yyn"),
                   ("n after other answers", "123126yxn")]:
    d = fresh("answer", b"11/30/26\r\n")
    before = snapshot(d)
    rc, _ = run(CALC, d, ["1"], keys)
    check(rc == 0, f"{name}: exit code 0 (got {rc})")
    same_files(before, snapshot(d), name)

# --- A confirmed run: date.lst replaced whole, every due asset calculated.
d = fresh("cycle", b"11/30/26\r\nleft over\r\n")
assets_before = table(d, "ASSETS.DBF")
rc, _ = run(CALC, d, ["1"], "121526yyy")
check(rc == 0, f"calculation: exit code 0 (got {rc})")
check(open(os.path.join(d, "date.lst"), "rb").read() == b"12/31/26\r\n", "date.lst holds the month end alone")
check(sorted(os.listdir(d)) == sorted(set(os.listdir(base)) | {"date.lst"}), "no file left beside date.lst")
assets = table(d, "ASSETS.DBF")
import datetime
period = datetime.date(2026, 12, 31)
calculated = [a for a in assets if a["CURDATE"] == period]
check(len(calculated) > 0, "assets were calculated for 12/31/26")
for a0, a in zip(assets_before, assets):
    same = {k: v for k, v in a.items() if k not in ("CURDATE", "CURDEPR", "PERIODSLFT", "UNITRATE")}
    same0 = {k: v for k, v in a0.items() if k not in ("CURDATE", "CURDEPR", "PERIODSLFT", "UNITRATE")}
    if not check(same == same0, f"calculation changes only the calculated fields of {a['ASSETNO']}"):
        break
    if a["CURDATE"] != period:
        check(a == a0, f"a skipped asset {a['ASSETNO']} is left as it was")
check(all(a["CURDEPR"] >= 0 for a in assets), "no calculated amount is negative")

# --- A calculation that did not finish (calc.run names its period): that
# period is taken again and completed, and calc.run goes once it is.
whole = fresh("whole", b"11/30/26\r\n")
rc, _ = run(CALC, whole, ["1"], "123126yyy")
d = fresh("unfinished", b"12/31/26\r\n")
with open(os.path.join(d, "calc.run"), "wb") as f:
    f.write(b"12/31/26\r\n")
rc, screen = run(CALC, d, ["1"], "121526yyy")
check(rc == 0 and "Already Calculated" not in screen, f"unfinished: the period is calculated again (status {rc})")
check(table(d, "ASSETS.DBF") == table(whole, "ASSETS.DBF"), "unfinished: the assets are those of a whole run")
check(sorted(os.listdir(d)) == sorted(os.listdir(whole)), "unfinished: calc.run is gone, nothing else is left")
d = fresh("unfinished-other", b"12/31/26\r\n")
with open(os.path.join(d, "calc.run"), "wb") as f:
    f.write(b"11/30/26\r\n")
rc, screen = run(CALC, d, ["1"], "123126")
check(rc == 3 and "Depreciation Already Calculated for this Date" in screen,
      "another period's unfinished calculation does not open the last one again")
check("Calculation for 11/30/26 not finished" in screen, "the unfinished period is named on the screen")

# --- A posting that did not finish (post.run): nothing is calculated.
d = fresh("posting-unfinished", b"11/30/26\r\n")
with open(os.path.join(d, "post.run"), "wb") as f:
    f.write(b"11/30/26\r\n")
before = snapshot(d)
rc, screen = run(CALC, d, ["1"])
check(rc == 3 and "The posting for 11/30/26 did not finish" in screen,
      f"an unfinished posting refuses the calculation with a box (status {rc})")
rc, screen = run(CALC, d, ["1"], "\\e")
check(rc == 1, f"Esc ends the refused calculation with status 1 (got {rc})")
same_files(before, snapshot(d), "unfinished posting")

# --- New files that killed runs left beside date.lst go at the next start.
d = fresh("leftovers", b"11/30/26\r\n")
for n in ("date-1a2b3c.$$$", "calc-00ff00.$$$"):
    with open(os.path.join(d, n), "wb") as f:
        f.write(b"12/31/26\r\n")
rc, _ = run(CALC, d, ["1"], "123126yn")
check(rc == 0 and sorted(os.listdir(d)) == sorted(os.listdir(base) + ["date.lst"]),
      f"leftovers: erased by a run that changes nothing else: {sorted(os.listdir(d))}")

# --- An empty asset table: nothing to calculate, the period still recorded.
e = os.path.join(work, "empty")
make_company(e, assets=0)
rc, _ = run(CALC, e, ["1"], "123126yyy")
check(rc == 0, f"empty table: exit code 0 (got {rc})")
check(open(os.path.join(e, "date.lst"), "rb").read() == b"12/31/26\r\n", "empty table: date.lst written")
check(table(e, "ASSETS.DBF") == [], "empty table: still empty")

finish("calculation runs")
PY
