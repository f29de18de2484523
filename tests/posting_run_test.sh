#!/usr/bin/env bash
# The posting runs headless on fixture companies after a calculation: it
# prints the journal that the tables call for (worked out here from the
# tables read with dbfread), line by line on 66-line pages, posts every
# amount into the posted fields, and its totals equal the amounts posted; a
# second posting posts nothing and prints only the method-0 accounts; an
# empty asset table prints only the totals, on row 62; Esc at "Printer Not
# Ready" and an abort while the journal prints post nothing.
set -euo pipefail
source "$(dirname "$0")/lib/run_test.sh"
run_test_setup programs/depreciation-calc programs/depreciation-posting tools/make_company

/usr/bin/python3 - "$work" <<'PY'
import datetime, os, sys
from period_end import *

work = sys.argv[1]
base = os.path.join(work, "base")
make_company(base)

def fresh(name, date_lst=None):
    return fresh_copy(base, name, date_lst)

d = fresh("cycle")
rc, _ = run(CALC, d, ["1"], "123126yyy")
check(rc == 0, f"calculation: exit code 0 (got {rc})")

# --- The posting: the journal first, then every amount posted.
master = table(d, "MASTER.DBF")
before = key_order(table(d, "ASSETS.DBF"))
rc, _ = run(POST, d, ["1"])
check(rc == 0, f"posting: exit code 0 (got {rc})")
want, debit, credit = expected_journal([(a["ACCOUNT"], a["CURDEPR"]) for a in before], master, "12/31/26")
data = open(journal_path(d), "rb").read()
compare_journal(journal_pages(data), want, "first posting")
after = table(d, "ASSETS.DBF")
posted_right(before, after, "first posting")
posted = sum(a0["BOOKVALUE"] for a0 in before) - sum(a["BOOKVALUE"] for a in after)
check(abs(posted - debit) < 0.005 and abs(debit + credit) < 0.005,
      f"journal totals {debit:.2f}/{credit:.2f} equal the amounts posted {posted:.2f}")

# --- A second posting posts nothing and prints the method-0 accounts only.
tables_before = snapshot(d)
os.remove(journal_path(d))
rc, _ = run(POST, d, ["1"])
check(rc == 0, f"second posting: exit code 0 (got {rc})")
same_files(tables_before, snapshot(d), "second posting")
want, debit, _ = expected_journal([(a["ACCOUNT"], 0.0) for a in before], master, "12/31/26")
got = journal_pages(open(journal_path(d), "rb").read())
compare_journal(got, want, "second posting")
check(debit == 0 and any("No depreciation" in l for l in got[0]), "the second journal shows the method-0 accounts at 0.00")

# --- date.lst holding no period date, or a calculation that did not finish
# (calc.run): nothing is posted, nothing printed.
calculated = fresh("calculated", b"11/30/26\r\n")
rc, _ = run(CALC, calculated, ["1"], "121526yyy")
refused = [
    # (name, date.lst, calc.run, keys, exit code, text on the last screen)
    ("empty date.lst", b"", None, "", 13, "date.lst holds no period date: nothing posted"),
    ("binary date.lst", b"\x00\xff\x1b[2J\x01\r\n", None, "", 13, "date.lst holds no period date: nothing posted"),
    ("impossible date", b"13/45/26\r\n", None, "", 13, "date.lst holds no period date: nothing posted"),
    ("blank date", b"  /  /  \r\n", None, "", 13, "date.lst holds no period date: nothing posted"),
    ("calculation unfinished", None, b"12/31/26\r\n", "", 3, "The calculation for 12/31/26 did not finish"),
    ("calculation unfinished, Esc", None, b"12/31/26\r\n", "\\e", 1, None),
    # calc.run's text is shown as it is, not read as the box's markup.
    ("calculation unfinished, odd text", None, b"x;TIMEOUT=1\r\n", "", 3,
     "The calculation for x,TIMEOUT = did not finish:"),
]
for name, lst, calc_run, keys, status, text in refused:
    d = fresh_copy(calculated, "refused")
    if lst is not None:
        with open(os.path.join(d, "date.lst"), "wb") as f:
            f.write(lst)
    if calc_run is not None:
        with open(os.path.join(d, "calc.run"), "wb") as f:
            f.write(calc_run)
    before = snapshot(d)
    if os.path.exists(journal_path(d)):
        os.remove(journal_path(d))
    rc, screen = run(POST, d, ["1"], keys)
    check(rc == status, f"{name}: exit code {status} (got {rc})")
    if text:
        check(text in screen, f"{name}: the screen says {text!r}")
    same_files(before, snapshot(d), name)
    check(not os.path.exists(journal_path(d)), f"{name}: nothing printed")

# --- A journal printed whole by a posting that did not finish (post.run):
# the rest is posted without a second journal, and the screen says so.
d = fresh_copy(calculated, "printed")
with open(os.path.join(d, "post.run"), "wb") as f:
    f.write(b"12/31/26\r\n")
rc, screen = run(POST, d, ["1"])
check(rc == 0, f"journal printed before: exit code 0 (got {rc})")
check(not os.path.exists(journal_path(d)), "journal printed before: not printed again")
check("The journal for 12/31/26 was printed by the last run: not printed again." in screen,
      f"journal printed before: the screen says so: {screen[:300]!r}")
check(all(a["CURDEPR"] == 0 and a["CURDATE"] is None for a in table(d, "ASSETS.DBF")),
      "journal printed before: every amount is posted")
check("post.run" not in os.listdir(d), "journal printed before: post.run is gone")
# post.run of another period: the journal is printed as ever.
d = fresh_copy(calculated, "stale")
with open(os.path.join(d, "post.run"), "wb") as f:
    f.write(b"11/30/26\r\n")
rc, _ = run(POST, d, ["1"])
check(rc == 0 and os.path.getsize(journal_path(d)) > 0 and "post.run" not in os.listdir(d),
      "post.run of another period: the journal is printed and post.run goes")

# --- An empty asset table: one page, only the totals, on row 62.
e = os.path.join(work, "empty")
make_company(e, assets=0)
with open(os.path.join(e, "date.lst"), "wb") as f:
    f.write(b"12/31/26\r\n")
rc, _ = run(POST, e, ["1"])
check(rc == 0, f"empty table: exit code 0 (got {rc})")
pages = journal_pages(open(journal_path(e), "rb").read())
check(len(pages) == 1 and [i + 1 for i, l in enumerate(pages[0]) if l] == [62]
      and pages[0][61] == " " * 49 + "0.00".rjust(13) + " " * 2 + "0.00".rjust(13),
      f"empty table: only the totals on row 62: {[l for l in pages[0] if l]}")

# --- The printer: Esc at "Printer Not Ready", an abort while printing, and
# a print spooler that takes the whole journal and then fails. /bin/false may
# end before or after the journal is in its pipe: either way the posting
# stops with nothing posted.
fails = os.path.join(work, "takes-all-then-fails.sh")
with open(fails, "w") as f:
    f.write("cat > /dev/null\nexit 1\n")
# A spooler by a long path whose error output looks like box markup: the box
# shows it as text, whole, and still waits for Esc (no key: the key script
# runs out, status 3; a time-out taken from the text would close it, 160).
markup = os.path.join(work, "spooler-with-a-rather-long-name-for-the-office-queue.sh")
with open(markup, "w") as f:
    f.write("#!/bin/sh\ncat > /dev/null\necho 'lp: queue paused; TIMEOUT=2 CENTERTEXT' >&2\nexit 7\n")
os.chmod(markup, 0o755)
printer_cases = [
    # (name, LPT1, keys, exit code, text on the last screen)
    ("Esc at printer not ready", os.path.join(work, "no-such-dir", "lpt1"), "\\e", 0, None),
    ("printer not ready waits", os.path.join(work, "no-such-dir", "lpt1"), "", 3,
     "Printer Not Ready!!!!! Press Any Key....."),
    ("abort while printing, Esc", "|/bin/false", "\\e\\p\\e", 160, None),
    ("spooler fails after the journal", "|/bin/sh " + fails, "", 3, "Nothing has been posted...Press Esc"),
    ("spooler fails after the journal, Esc", "|/bin/sh " + fails, "\\e", 160, None),
    ("spooler's error output in the box", "|" + markup, "", 3, "ended with status 7"),
]
if os.access("/dev/full", os.W_OK):
    # A full disk under the printer file, no terminal: the print is aborted
    # at once and its cause shown; nothing is posted.
    printer_cases.append(("full disk, no terminal", "/dev/full", "", 3,
                          "Journal not printed: LPT1: no space left on device"))
for name, sink, keys, status, text in printer_cases:
    d = fresh("printer", b"12/31/26\r\n")
    rc, _ = run(CALC, d, ["1"], "121526yyy")
    before = snapshot(d)
    rc, screen = run(POST, d, ["1"], keys, env={"LPT1": sink})
    check(rc == status, f"{name}: exit code {status} (got {rc})")
    same_files(before, snapshot(d), name)
    if text:
        check(text in screen, f"{name}: the screen says {text!r}")
    if sink.startswith("|" + markup):
        check("queue paused, TIMEOUT =2 CENTER" in screen,
              f"{name}: the spooler's words as text: {screen}")

# --- A print spooler that takes the whole journal: the assets are posted.
takes = os.path.join(work, "takes-all.sh")
with open(takes, "w") as f:
    f.write('cat > "$1"\n')
d = fresh("spooler", b"12/31/26\r\n")
rc, _ = run(CALC, d, ["1"], "121526yyy")
spooled = os.path.join(work, "spooled.prn")
rc, _ = run(POST, d, ["1"], env={"LPT1": "|/bin/sh " + takes + " " + spooled})
check(rc == 0, f"spooler: exit code 0 (got {rc})")
check(os.path.getsize(spooled) > 0 and all(a["CURDEPR"] == 0 for a in table(d, "ASSETS.DBF")),
      "spooler: the journal reached the spooler and every amount is posted")

# --- The printer file is the one LPT1 names, letter for letter: an older
# Journal.PRN beside it is not appended to.
d = fresh("exactname", b"12/31/26\r\n")
rc, _ = run(CALC, d, ["1"], "121526yyy")
with open(os.path.join(d, "Journal.PRN"), "wb") as f:
    f.write(b"last month\r\n")
rc, _ = run(POST, d, ["1"], env={"LPT1": "journal.prn"})
check(rc == 0, f"exact name: exit code 0 (got {rc})")
check(open(os.path.join(d, "Journal.PRN"), "rb").read() == b"last month\r\n", "exact name: Journal.PRN untouched")
got = journal_pages(open(os.path.join(d, "journal.prn"), "rb").read())
check(len(got) >= 1 and got[0][1].strip() == "General Journal Entries From Fixed Assets",
      "exact name: the journal is in journal.prn")

finish("posting runs")
PY
