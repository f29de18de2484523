import os
import subprocess

import dbfread
import report_check as rc
from run_test import BIN, check, exit_with_result, fixture_company, program, work_dir

REPORT = program("depreciation-report")
SAMPLE = os.path.join(BIN, "tools", "make_company")
work = work_dir()


def company(name, lines, fye="12/31/26"):
    return fixture_company(os.path.join(work, name), lines, fye, ("Office equipment", "Vehicles", "Buildings"))


def asset(table, acct, number, desc, serial="", price=0, residual=0, book=0, ytd=0, lastyr=0, curdate="",
          curdepr=0, note="", location="Main", other=""):
    return "|".join(["asset", table, acct, number, desc, serial, location, other, "01/15/24", "%.2f" % price,
                     "%.2f" % residual, "%.2f" % book, "%.2f" % ytd, "%.2f" % lastyr, curdate, "%.2f" % curdepr,
                     note])


SMALL = [
    asset("A", " 1", "  100 ", "Desk", "SN1", 1000, 100, 700, 120, 5, "12/31/26", 10),
    asset("A", " 1", "  1001", "Desk two", "sn2", 500, 0, 400, 50),
    asset("A", " 1", "  1002", "Desk three", "SN3", 600, 0, 600),
    asset("A", " 1", "  101 ", "Chair", "SN2 ", 200, 0, 0, 20),
    asset("A", " 1", "  1011", "Chair two", "SN9", 210, 0, 10, 30),
    asset("A", " 1", "  102 ", "Shelf", "SN2", 90, 0, 95, 0),  # book above cost: no to-date amount
    asset("A", " 2", "  200 ", "Van", "SN5", 20000, 2000, -5, 0),
    asset("A", "b1", "  100 ", "Lower-case account", "SN6", 10, 0, 10, 1),
    asset("H", " 3", "  300 ", "Old roof", "SN7", 8000, 0, 0, 400, 700),
    asset("H", " 3", "  3001", "Old wall", "SN8", 100, 0, 0, 100, 0),
]

ALL_KEYS = "C\r{date} A\r"


def keys(date, choice="C", rng=None, narrow=None):
    k = choice + "\r" + date + " "
    if rng is None:
        return k + "A\r"
    k += "R\r" + rng[0] + "\r" + rng[1] + "\r" + rng[2] + "\r"
    if narrow is None:
        return k + "N\r"
    return k + "Y\r" + "\r".join(narrow) + "\r"


def dbf_rows(d, table="ASSETS"):
    return rc.records(os.path.join(d, table + ".DBF"))


def report_lines(d, company_name="Test Co", as_of="11/30/26"):
    pages = rc.pages_of(os.path.join(d, "report.prn"))
    return pages, rc.parse(pages, company_name, as_of)


def run_report(d, k, **kw):
    if os.path.exists(os.path.join(d, "report.prn")):
        os.remove(os.path.join(d, "report.prn"))
    r = rc.run(REPORT, d, k, **kw)
    return r


def in_range(r, acct, lo, hi):
    return r["ACCOUNT"] == acct and lo <= r["ASSETNO"] <= hi


def bounds(rng):
    """Account and bounds of a typed range: the account upper-cased with a
    blank before a single character, numbers right-justified in 5 and a
    blank after."""
    acct = rng[0].upper()
    if len(acct) < 2:
        acct = " " + acct
    return acct, rng[1].rjust(5) + " ", rng[2].rjust(5) + " "


def narrow_serial(r, text):
    return (r["SERIALNO"] or "").rstrip().upper() == text.upper()


# Each case: a fixture, the keys, the records that must print (a test on the
# rows read before the run), and whether the run is at the fiscal-year end.
cases = [
    ("all assets", "C", None, None, lambda r: True),
    ("history table", "H", None, None, lambda r: True),
    ("range 1 of 100 to 101", "C", ("1", "100", "101"), None, lambda r: in_range(r, *bounds(("1", "100", "101")))),
    ("range of a stored lower-case code", "C", ("b1", "1", "999"), None, lambda r: False),
    ("narrowed by serial number", "C", ("1", "1", "999"), ["sn2", "", "", "", "", ""],
     lambda r: r["ACCOUNT"] == " 1" and narrow_serial(r, "sn2")),
    ("narrowed by book value", "C", ("1", "1", "999"), ["", "", "", "", "", "600.00"],
     lambda r: r["ACCOUNT"] == " 1" and r["BOOKVALUE"] == 600),
    ("nothing matches", "C", ("2", "900", "999"), None, lambda r: False),
]
for year_end in (False, True):
    for name, choice, rng, narrow, selected in cases:
        label = name + (" at the year end" if year_end else "")
        d = company(label.replace(" ", "_"), SMALL)
        date = "123126" if year_end else "113026"
        as_of = "12/31/26" if year_end else "11/30/26"
        table = "HISTORY" if choice == "H" else "ASSETS"
        before = dbf_rows(d, table)
        raw_before = open(os.path.join(d, table + ".DBF"), "rb").read()
        r = run_report(d, keys(date, choice, rng, narrow))
        check(r.returncode == 0, "%s: exit %d %s" % (label, r.returncode, r.stderr.decode()[-300:]))
        if r.returncode != 0:
            continue
        pages, got = report_lines(d, as_of=as_of)
        chosen = [x for x in before if selected(x)]
        want = rc.expected(chosen, rc.masters_of(os.path.join(d, "MASTER.DBF")))
        for p in rc.compare(got, want):
            check(False, "%s: %s" % (label, p))
        if chosen:
            # The first account heading on row 11, its first line on row 13;
            # the grand totals two rows below the last account's total.
            check(got[0][-1] == (1, 11) and got[1][-1] == (1, 13), "%s: first lines on rows 11 and 13" % label)
            check(got[-1][-1] == (got[-2][-1][0], got[-2][-1][1] + 2), "%s: grand totals two rows down" % label)
        if not chosen:
            check(len(pages) == 1 and not any(pages[0][:60]) and got[-1][-1] == (1, 61),
                  "%s: one page with only the grand totals on row 61" % label)
        after = dbf_rows(d, table)
        if not year_end:
            check(open(os.path.join(d, table + ".DBF"), "rb").read() == raw_before,
                  "%s: the table is unchanged before the year end" % label)
            continue
        # The roll-over: every printed record, and every record passed after
        # the first printed one (narrowing), has last year's depreciation
        # from its year-to-date one; records before it and outside the range
        # stay as they were.
        keyed = lambda rows: {(x["ACCOUNT"], x["ASSETNO"]): x for x in rows}
        b, a = keyed(before), keyed(after)
        first = next((i for i, x in enumerate(before) if selected(x)), None)
        for i, x in enumerate(before):
            k = (x["ACCOUNT"], x["ASSETNO"])
            visited = first is not None and i >= first and (rng is None or in_range(x, *bounds(rng)))
            if visited:
                ok = a[k]["LASTYRDEPR"] == x["YTDDEPR"] and a[k]["YTDDEPR"] == 0
            else:
                ok = a[k]["LASTYRDEPR"] == x["LASTYRDEPR"] and a[k]["YTDDEPR"] == x["YTDDEPR"]
            check(ok, "%s: roll-over of %r: %s -> %s/%s" % (label, k, (x["YTDDEPR"], x["LASTYRDEPR"]),
                                                              a[k]["YTDDEPR"], a[k]["LASTYRDEPR"]))
        if name == "all assets":
            # Printing the same report again rolls nothing over a second
            # time and prints the same register.
            first = open(os.path.join(d, "report.prn"), "rb").read()
            r = run_report(d, keys(date, choice, rng, narrow))
            check(r.returncode == 0, "%s, again: exit %d" % (label, r.returncode))
            check(dbf_rows(d, table) == after, "%s, again: the table is as the first run left it" % label)
            check(open(os.path.join(d, "report.prn"), "rb").read() == first, "%s, again: the same register" % label)

# F10 and capital D stop the report before its first record: nothing is
# printed but the form feed of the empty page; small d is dropped.
for name, key, stops in (("F10", "\x1b[21~", True), ("D", "D", True), ("d", "d", False), ("x", "x", False)):
    d = company("abort_" + name, SMALL)
    r = run_report(d, keys("113026") + key)
    check(r.returncode == 0, "abort key %r: exit %d %s" % (key, r.returncode, r.stderr.decode()[-200:]))
    data = open(os.path.join(d, "report.prn"), "rb").read()
    if stops:
        check(data == b"\x0c", "abort key %r: only a form feed is printed, got %r" % (key, data[:80]))
    else:
        pages, got = report_lines(d)
        check(got and got[-1][0] == "grand", "key %r does not stop the report" % key)


# Totals that fall past the page's end go to a new page: 42 lines of one
# account whose last group has two records, then one account more, put its
# detail line on row 63; its account total and the grand total (and, with a
# second record of the same group, the group total) then run past row 66.
def long_account(last_group_of_two):
    lines = [asset("A", " 1", "%5d " % (1000 + i), "Item %d" % i, "S", 100 + i, 0, 50 + i, 5) for i in range(40)]
    lines += [asset("A", " 1", " 20001", "Pair one", "S", 10, 0, 5, 1), asset("A", " 1", " 20002", "Pair two", "S",
                                                                             20, 0, 5, 1)]
    lines.append(asset("A", " 2", " 30001", "Last", "S", 1000, 0, 900, 100))
    if last_group_of_two:
        lines.append(asset("A", " 2", " 30002", "Last two", "S", 2000, 0, 1500, 500))
    return lines


for two in (False, True):
    label = "totals past the page's end" + (" after a group of two" if two else "")
    d = company(label.replace(" ", "_").replace("'", ""), long_account(two))
    before = dbf_rows(d)
    r = run_report(d, keys("113026"))
    check(r.returncode == 0, "%s: exit %d" % (label, r.returncode))
    pages, got = report_lines(d)
    for p in rc.compare(got, rc.expected(before, rc.masters_of(os.path.join(d, "MASTER.DBF")))):
        check(False, "%s: %s" % (label, p))
    check(len(pages) == 2 and pages[1][:9] == rc.heading_rows("Test Co", "11/30/26"),
          "%s: a second page with its heading" % label)
    check(all(g[-1][1] <= 66 for g in got), label + ": every line on the page")

# The sample company, one page after another.
d = os.path.join(work, "sample")
subprocess.run([SAMPLE, d, "--assets", "250"], check=True, stdout=subprocess.DEVNULL)
before = dbf_rows(d)
r = run_report(d, keys("113026"))
check(r.returncode == 0, "sample: exit %d %s" % (r.returncode, r.stderr.decode()[-200:]))
pages, got = report_lines(d, "Sample Manufacturing Co.")
for p in rc.compare(got, rc.expected(before, rc.masters_of(os.path.join(d, "MASTER.DBF")))):
    check(False, "sample: " + p)
check(len(pages) >= 5, "sample: several pages (%d)" % len(pages))

# A full disk under the printer file, no terminal: the printing is aborted
# with the cause on the error display (no endless retry of the same byte),
# and a report that is not a year-end run writes no table.
if os.access("/dev/full", os.W_OK):
    d = os.path.join(work, "fulldisk")
    subprocess.run([SAMPLE, d, "--assets", "250"], check=True, stdout=subprocess.DEVNULL)
    # The first open builds the indexes; the tables are what must not change.
    check(run_report(d, keys("113026")).returncode == 0, "full disk: the indexes built")
    os.remove(os.path.join(d, "screen.txt"))
    os.remove(os.path.join(d, "report.prn"))
    tables = {f: open(os.path.join(d, f), "rb").read() for f in os.listdir(d)}
    r = rc.run(REPORT, d, keys("113026"), env_extra={"LPT1": "/dev/full"}, timeout=60)
    screen = open(os.path.join(d, "screen.txt"), encoding="utf-8", errors="replace").read()
    os.remove(os.path.join(d, "screen.txt"))
    if os.path.exists(os.path.join(d, "report.prn")):
        os.remove(os.path.join(d, "report.prn"))
    check(r.returncode == 160, "full disk: exit 160 (got %d)" % r.returncode)
    check("Device write fault" in screen and "LPT1: no space left on device" in screen,
          "full disk: the error display names the cause: " + screen[-400:])
    now = {f: open(os.path.join(d, f), "rb").read() for f in os.listdir(d)}
    check(now == tables, "full disk: no table written: %s" % sorted(
        f for f in set(now) | set(tables) if now.get(f) != tables.get(f)))

# A company number outside CONFIG.DBF: the start-up box, nothing written.
d = company("outside", SMALL)
snapshot = {f: open(os.path.join(d, f), "rb").read() for f in os.listdir(d)}
for number in ("2", "0", "x", None):
    # With no key the box stays up until the key script ends; Esc ends the
    # program with 0.
    r = run_report(d, "", company=number)
    screen = open(os.path.join(d, "screen.txt"), encoding="utf-8", errors="replace").read()
    check(r.returncode == 3 and "Please run program from the menu.....Press Esc" in screen,
          "company %s: the start-up box (%d)" % (number, r.returncode))
    os.remove(os.path.join(d, "screen.txt"))
    r = run_report(d, "\x1b", company=number)
    check(r.returncode == 0, "company %s: Esc ends with 0 (%d)" % (number, r.returncode))
    os.remove(os.path.join(d, "screen.txt"))
    now = {f: open(os.path.join(d, f), "rb").read() for f in os.listdir(d)}
    check(now == snapshot, "company %s: no file written" % number)

exit_with_result()
