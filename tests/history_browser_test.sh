#!/usr/bin/env bash
# The history browser end to end, headless: a history table of 300 retired
# assets (one deleted) from make_company, paged with PgDn and PgUp across both
# ends, after F10 and Alt-E; every shown field and derived value compared with
# the record read by an independent reader (dbfread) in the index's order; the
# units line of units-of-production assets; typing ignored; the 60-line note
# shown read-only and its memo file and table unchanged byte for byte; the
# chgdasst copy written anew at every start; the start-up boxes; amounts the
# same with a decimal comma in the national setting.
set -euo pipefail

source "$(dirname "$0")/lib/run_test.sh"
run_test_setup browser/history-browser tools/make_company
browser="$DEPR_BINARY_DIR/browser/history-browser"
tool="$DEPR_BINARY_DIR/tools/make_company"
"$tool" "$work/co" --history 300 > /dev/null

/usr/bin/python3 - "$browser" "$work/co" <<'PY'
import decimal, os, subprocess, sys
import dbfread

browser, co = sys.argv[1], sys.argv[2]
D = decimal.Decimal
failures = []

def check(ok, what):
    if not ok:
        failures.append(what)

PGDN, PGUP, F1, F3, F4, F5, F10, TAB, ESC = "\\e[6~", "\\e[5~", "\\eOP", "\\eOR", "\\eOS", "\\e[15~", "\\e[21~", "\\t", "\\e\\p"

def run(keys, args=("1",), env=None, where=None):
    where = where or co
    dump = os.path.join(where, "dump.txt")
    if os.path.exists(dump):
        os.remove(dump)
    e = dict(os.environ, DEPR_HEADLESS="1", DEPR_KEYS=keys, DEPR_SCREEN_DUMP=dump, DEPR_TODAY="2026-12-27")
    e.pop("COUNTRY", None)
    e.update(env or {})
    p = subprocess.run([browser, *args], cwd=where, env=e, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    rows = open(dump, encoding="utf-8").read().split("\n") if os.path.exists(dump) else []
    rows = [r.ljust(80) for r in rows] + [" " * 80] * (25 - len(rows))
    return p.returncode, rows

def at(rows, row, col, width):
    return rows[row - 1][col - 1:col - 1 + width]

# The history table in the index's order (account upper-cased, then the asset
# number as stored), deleted records passed over.
raw = dbfread.DBF(os.path.join(co, "HISTORY.DBF"), raw=True, load=True)
typed = dbfread.DBF(os.path.join(co, "HISTORY.DBF"), load=True)
check(len(typed.deleted) == 1, "one deleted record in the fixture")
live = []
for r, t in zip(raw.records, typed.records):
    key = r["ACCOUNT"].decode().upper().ljust(2) + r["ASSETNO"].decode().ljust(6)
    live.append((key, r, t))
live.sort(key=lambda x: x[0])
masters = {m["ACCOUNT"].upper(): m for m in dbfread.DBF(os.path.join(co, "MASTER.DBF"), load=True).records}
n = len(live)
check(n == 299, "299 live history records")

def dec(rawfield):
    s = rawfield.decode().strip()
    return D(s) if s else D(0)

def money(x):
    # Two decimals, halves away from zero, ',' between thousands for 4 to 9
    # digits before the point, '.' as the point; 13 places or asterisks.
    x = x.quantize(D("0.01"), rounding=decimal.ROUND_HALF_UP)
    neg = x < 0
    whole, frac = str(abs(x)).split(".")
    if 4 <= len(whole) <= 9:
        whole = f"{int(whole):,}"
    s = ("-" if neg and x != 0 else "") + whole + "." + frac
    return "*" * 13 if len(s) > 13 else s.rjust(13)

def stored_text(x):  # the 12-place text the screen starts from
    return str(x.quantize(D("0.01"), rounding=decimal.ROUND_HALF_UP))

def date(rawfield):
    s = rawfield.decode().strip()
    return f"{s[4:6]}/{s[6:8]}/{s[2:4]}" if s else ""

def expect_screen(rows, idx, what):
    key, r, t = live[idx]
    price, residual, book = dec(r["PRICE"]), dec(r["RESIDUAL"]), dec(r["BOOKVALUE"])
    total = D(0) if stored_text(book) == stored_text(price) else price - residual - book
    number = r["ASSETNO"].decode().ljust(6)
    units = lambda v: "" if v == 0 else str(v)
    want = {
        "account": (7, 23, 2, r["ACCOUNT"].decode().rstrip().rjust(2)),
        "number": (7, 54, 5, number[:5].rstrip().rjust(5)),
        "added digit": (7, 60, 1, number[5]),
        "description": (9, 23, 30, t["DESCRIPT"].ljust(30)),
        "serial": (10, 23, 25, t["SERIALNO"].ljust(25)),
        "location": (11, 23, 25, t["LOCATION"].ljust(25)),
        "other": (12, 23, 25, t["OTHERINFO"].ljust(25)),
        "price": (13, 24, 13, money(price)),
        "purchase date": (14, 23, 8, date(r["PURCHDATE"]).ljust(8)),
        "residual": (15, 24, 13, money(residual)),
        "total units": (16, 23, 11, units(t["TOTUNITS"]).ljust(11)),
        "units per": (17, 23, 11, units(t["UNITSPER"]).ljust(11)),
        "book value": (13, 64, 13, money(price - residual - total)),
        "last depreciation": (14, 63, 8, date(r["LASTDEPR"]).ljust(8)),
        "ytd": (15, 64, 13, money(dec(r["YTDDEPR"]))),
        "last year": (16, 64, 13, money(dec(r["LASTYRDEPR"]))),
        "total to date": (17, 63, 13, money(total)),
    }
    for name, (row, col, width, text) in want.items():
        got = at(rows, row, col, width)
        check(got == text, f"{what}: record {idx + 1} {name}: {got!r}, expected {text!r}")

def units_lines(idx):
    key, r, t = live[idx]
    m = masters.get(r["ACCOUNT"].decode().upper().strip().rjust(2))
    if not m or m["METHOD"] != "2":
        return None
    used = dec(r["PRICE"]) - dec(r["RESIDUAL"]) - dec(r["BOOKVALUE"])
    rate = dec(r["UNITRATE"])
    left = t["TOTUNITS"] - (int(used / rate) if rate > 0 else 0)
    n9 = str(left).rjust(9)
    # The final line's figure without its blanks, asterisks when the box
    # has no room for it.
    figure = str(left) if len(str(left)) <= 8 else "*" * 8
    final = "This is the final period! Used must equal " + figure if t["PERIODSLFT"] == 1 else None
    return "There are " + n9 + " units left", final

def hint_box(rows):
    """Rows 20 and 21 inside the hint box (columns 17 to 66), and whether
    the frame beside them stands."""
    inside = [at(rows, r, 17, 50) for r in (20, 21)]
    frame = all(at(rows, r, 16, 1) == "\u2551" and at(rows, r, 67, 1) == "\u2551" for r in (20, 21))
    return inside, frame

# Start: the company line, empty fields, the total's place empty.
rc, rows = run("")
check(rc == 3, f"start: status {rc}")
check(rows[0].strip() == "Sample Manufacturing Co." and rows[0].index("S") == (80 - 24) // 2,
      f"company line centred: {rows[0]!r}")
check(at(rows, 9, 23, 30).strip() == "", "start: empty description")

# Paging forward from the start, across the end and round to the first.
special = [i for i, (k, r, t) in enumerate(live) if dec(r["PRICE"]) > 10**8 or len(t["NOTES"] or "") > 1000]
for count in sorted({1, 2, 3, 4, 5, 8, 12, 150, n - 1, n, n + 1, n + 2, *[i + 1 for i in special]}):
    rc, rows = run(PGDN * count)
    expect_screen(rows, (count - 1) % n, f"{count} x PgDn")

# Backwards: PgUp at the start shows the last; the first is followed by the last.
for keys, idx, what in [(PGUP, n - 1, "PgUp at start"), (PGUP * 2, n - 2, "2 x PgUp"),
                        (PGDN + PGUP, n - 1, "PgUp on the first"), (PGUP + PGDN, 0, "PgDn on the last"),
                        (PGDN * 3 + PGUP, 1, "3 x PgDn, PgUp"), (PGUP * 3 + PGDN * 2, n - 1, "3 x PgUp, 2 x PgDn")]:
    rc, rows = run(keys)
    expect_screen(rows, idx, what)

# F10 blanks the screen without moving the table.
rc, rows = run(PGDN * 3 + F10)
check(at(rows, 9, 23, 30).strip() == "" and at(rows, 13, 24, 13).strip() == "", "F10 blanks the fields")
check(at(rows, 17, 63, 13) == "         0.00", f"F10 total: {at(rows, 17, 63, 13)!r}")
for keys, idx, what in [(PGDN * 3 + F10 + PGDN, 2, "F10, PgDn"), (PGDN * 3 + F10 + PGUP, 1, "F10, PgUp")]:
    rc, rows = run(keys)
    expect_screen(rows, idx, what)

# Typing, Backspace and Del change nothing; Alt-E answered Y empties the
# screen only, and the next PgDn shows the following record.
rc, plain = run(PGDN * 2)
rc, typed_over = run(PGDN * 2 + "abc\\x08\\e[3~" + TAB + "12" + TAB + "\\e[2~xy")
check(plain[6:17] == typed_over[6:17], "typing changes no field")
before = open(os.path.join(co, "HISTORY.DBF"), "rb").read()
rc, rows = run(PGDN * 2 + "\\eeY")
check(at(rows, 9, 23, 30).strip() == "" and at(rows, 7, 23, 2).strip() == "", "Alt-E Y empties the fields")
rc, rows = run(PGDN * 2 + "\\eeY" + PGDN)
expect_screen(rows, 2, "Alt-E Y, PgDn")
check(open(os.path.join(co, "HISTORY.DBF"), "rb").read() == before, "Alt-E leaves the table as it was")

# The units line on field 12 of units-of-production assets, never on field 11.
seen_final = seen_units = 0
units_idx = [i for i in range(n) if units_lines(i)]
for idx in units_idx[:6] + [i for i in units_idx if units_lines(i)[1]][:2] + [0, 1]:
    lines = units_lines(idx)
    rc, rows = run(PGDN * (idx + 1) + TAB * 11)
    row20, row21 = at(rows, 20, 20, 46).rstrip(), at(rows, 21, 20, 46).rstrip()
    if lines is None:
        check(row20 == "" and row21 == "", f"record {idx + 1}: no units line for its method: {row20!r}")
        continue
    seen_units += 1
    check(row20 == lines[0], f"record {idx + 1} units line: {row20!r}, expected {lines[0]!r}")
    if lines[1]:
        seen_final += 1
        inside, frame = hint_box(rows)
        check(inside[1].strip() == lines[1] and frame, f"record {idx + 1} final line: {inside[1]!r}, frame {frame}")
    else:
        check(row21 == "", f"record {idx + 1}: no final-period line: {row21!r}")
    rc, rows = run(PGDN * (idx + 1) + TAB * 10)
    check(at(rows, 20, 20, 46).strip() == "", f"record {idx + 1}: field 11 shows no units line")
check(seen_units >= 3 and seen_final >= 1, f"units lines seen {seen_units}, final {seen_final}")

# What one asset showed in the hint box is gone for the next one that has
# nothing to show there (PgDn and PgUp onto it, its field 12 entered too),
# and after F10.
moves = 0
for idx in [i for i in units_idx if units_lines(i)[1]][:2] + units_idx[:3]:
    before = PGDN * (idx + 1) + TAB * 11
    for keys, other in [(PGDN, (idx + 1) % n), (PGUP, (idx - 1) % n), (F10, None)]:
        if other is not None and units_lines(other):
            continue
        moves += 1
        for extra in ("", TAB * 11):
            rc, rows = run(before + keys + extra)
            inside, frame = hint_box(rows)
            check(inside == [" " * 50] * 2 and frame,
                  f"record {idx + 1}, then {keys!r}{extra and ' and field 12'}: the hint box shows {inside!r}")
check(moves >= 3, f"only {moves} moves away from a units line")

# From an asset in its final period to a units asset that is not: the units
# line is the new asset's and the final-period line is gone.
pairs = 0
for idx in [i for i in units_idx if units_lines(i)[1]]:
    for keys, other in [(PGDN, (idx + 1) % n), (PGUP, (idx - 1) % n)]:
        if not units_lines(other) or units_lines(other)[1]:
            continue
        pairs += 1
        rc, rows = run(PGDN * (idx + 1) + TAB * 11 + keys + TAB * 11)
        inside, frame = hint_box(rows)
        check(inside[0].strip() == units_lines(other)[0] and inside[1] == " " * 50 and frame,
              f"record {idx + 1}, then {keys!r} onto record {other + 1}: the hint box shows {inside!r}")
check(pairs >= 1, "no final-period asset beside a units asset in the fixture")

# Figures too long for the box: the lines stay inside its frame, the final
# line starting further left, or with asterisks for a figure it cannot hold.
import dbf, shutil
final_idx = next(i for i in units_idx if units_lines(i)[1])
key, r, t = live[final_idx]
for units, start in ((1234567, 18), (1999999999, 17)):
    where = co + "-long"
    shutil.rmtree(where, ignore_errors=True)
    shutil.copytree(co, where)
    table = dbf.Table(os.path.join(where, "HISTORY.DBF"))
    table.open(dbf.READ_WRITE)
    for rec in table:
        if (rec.account.strip(), rec.assetno.strip()) == (r["ACCOUNT"].decode().strip(), r["ASSETNO"].decode().strip()):
            with rec:
                rec.totunits = units
    table.close()
    rc, rows = run(PGDN * (final_idx + 1) + TAB * 11, where=where)
    inside, frame = hint_box(rows)
    used = dec(r["PRICE"]) - dec(r["RESIDUAL"]) - dec(r["BOOKVALUE"])
    rate = dec(r["UNITRATE"])
    left = units - (int(used / rate) if rate > 0 else 0)
    figure = str(left) if len(str(left)) <= 8 else "*" * 8
    check(frame and inside[0].strip() == "There are " + str(left).rjust(9) + " units left",
          f"{units} units: the units line {inside[0]!r}, frame {frame}")
    check(inside[1][start - 17:] == "This is the final period! Used must equal " + figure,
          f"{units} units: the final line {inside[1]!r}")
    shutil.rmtree(where)

# F4 on the asset with the 60-line note: shown read-only, Esc and Alt-X close
# it, the memo file and the table stay byte for byte as they were.
long_idx = next(i for i, (k, r, t) in enumerate(live) if len(t["NOTES"] or "") > 1000)
files = {f: open(os.path.join(co, f), "rb").read() for f in ("HISTORY.DBF", "HISTORY.DBT")}
rc, rows = run(PGDN * (long_idx + 1) + F4)
shown = "\n".join(rows)
check("Line 1 of the retirement note" in shown and "Notes" in shown, "F4 shows the note in its window")
check("Read-only note: Esc or AltX to close" in at(rows, 20, 20, 44), f"F4 hint: {at(rows, 20, 20, 44)!r}")
for close, what in [(ESC, "Esc"), ("\\ex", "Alt-X"), ("\\e[6~\\e[6~xyz\\r" + ESC, "keys, Esc")]:
    rc, rows = run(PGDN * (long_idx + 1) + F4 + close)
    check(at(rows, 20, 20, 44).strip() == "", f"{what}: the hint is gone")
    expect_screen(rows, long_idx, f"after the note ({what})")
    rc, rows = run(PGDN * (long_idx + 1) + F4 + close + F3)
    check(rc == 0, f"{what}, F3: status {rc}")
    for f, data in files.items():
        check(open(os.path.join(co, f), "rb").read() == data, f"{what}: {f} changed")

# F1: the help boxes and the screen put back.
rc, rows = run(PGDN + F1)
check("This is the account" in "\n".join(rows), "F1 on field 1 shows its help")
rc, rows = run(PGDN + F1 + F1)
check("Special Keys" in "\n".join(rows), "F1 twice shows the keys")
rc, rows = run(PGDN + F1 + F1 + "x")
expect_screen(rows, 0, "after the help")

# chgdasst: written anew at every start with every record and note.
with open(os.path.join(co, "chgdasst.DBF"), "wb") as f:
    f.write(b"not a table")
rc, rows = run(F3)
check(rc == 0, f"F3: status {rc}")
copy = dbfread.DBF(os.path.join(co, "chgdasst.DBF"), load=True)
check([dict(r) for r in copy.records] == [dict(r) for r in typed.records], "chgdasst holds the history records and notes")
rc, rows = run(F5)
check(rc == 0 and all(r.strip() == "" for r in rows), f"F5 ends at once with a clear screen: {rc}")

# The start-up boxes: a company number that is no record, or none at all.
for args in (("3",), ("0",), ("1x",), ()):
    rc, rows = run("", args=args)
    check("Please run program from the menu.....Press Esc" in "\n".join(rows), f"args {args}: box")
    rc, rows = run(ESC, args=args)
    check(rc == 0, f"args {args}: Esc ends with 0, got {rc}")

# A national setting with a decimal comma changes no amount.
for count in (1, special[0] + 1):
    rc, us = run(PGDN * count)
    rc, de = run(PGDN * count, env={"COUNTRY": "49"})
    for row, col in [(13, 24), (15, 24), (13, 64), (15, 64), (16, 64), (17, 63)]:
        check(at(us, row, col, 13) == at(de, row, col, 13),
              f"COUNTRY=49 amount at {row},{col}: {at(de, row, col, 13)!r} for {at(us, row, col, 13)!r}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
echo "history browser: ok"
