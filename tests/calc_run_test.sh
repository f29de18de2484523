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

# --- An empty asset table: nothing to calculate, the period still recorded.
e = os.path.join(work, "empty")
make_company(e, assets=0)
rc, _ = run(CALC, e, ["1"], "123126yyy")
check(rc == 0, f"empty table: exit code 0 (got {rc})")
check(open(os.path.join(e, "date.lst"), "rb").read() == b"12/31/26\r\n", "empty table: date.lst written")
check(table(e, "ASSETS.DBF") == [], "empty table: still empty")

finish("calculation runs")
PY
