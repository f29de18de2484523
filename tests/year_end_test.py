import os
import shutil
import subprocess

import dbfread
import report_check as rc
from run_test import BIN, check, exit_with_result, fixture_company, program, work_dir

REPORT = program("depreciation-report")
REPORT_FAULTS = program("depreciation-report-faults")
work = work_dir()
KEYS_ALL = "C\r123126 A\r"
F10 = "\x1b[21~"


def asset(acct, number, desc, ytd, lastyr, book=500):
    return "|".join(["asset", "A", acct, number, desc, "S", "Main", "", "01/15/24", "1000.00", "0.00", "%.2f" % book,
                     "%.2f" % ytd, "%.2f" % lastyr, "", "0.00", ""])


# 1,100 assets (three batches of the roll-over and a part), in two accounts;
# every 40th number is there three times over (the same key), so that runs
# stop and start inside groups of one key; amounts all differ.
lines = []
for i in range(1100):
    acct = " 1" if i < 700 else " 2"
    number = "%5d " % (100 + (i // 3 if i % 40 < 3 else i))
    lines.append(asset(acct, number, "Item %d" % i, 10 + i * 0.25, 3 + i * 0.5, 500 - (i % 7)))
lines += [asset(" 1", "%5d " % (50 + i), "Old %d" % i, 7 + i, 2 + i, 0).replace("asset|A|", "asset|H|")
          for i in range(5)]
base = fixture_company(os.path.join(work, "base"), lines)


def rows(d, table="ASSETS"):
    """Every record in file order: (number, ytd, last year's, the other fields)."""
    out = []
    for r in dbfread.DBF(os.path.join(d, table + ".DBF"), char_decode_errors="replace"):
        r = dict(r)
        out.append((r["ASSETNO"], r["YTDDEPR"], r["LASTYRDEPR"],
                    tuple(v for k, v in sorted(r.items()) if k not in ("YTDDEPR", "LASTYRDEPR"))))
    return out


def rolled(before, which=lambda i, r: True):
    """The records as one roll-over of those chosen leaves them."""
    return [(r[0], 0.0, r[1], r[3]) if which(i, r) else r for i, r in enumerate(before)]


BEFORE = rows(base)
ONE_ROLL = rolled(BEFORE)


def copy(name):
    d = os.path.join(work, name)
    if os.path.exists(d):
        shutil.rmtree(d)
    shutil.copytree(base, d)
    return d


def run(d, keys=KEYS_ALL, fault=None, at=0):
    """The report, headless, its printout into report-N.prn; fault: kill,
    term or full (the disk) at file change number at."""
    n = len([f for f in os.listdir(d) if f.startswith("report-")])
    prn = os.path.join(d, "report-%d.prn" % n)
    env = {"LPT1": prn}
    if fault:
        env["DEPR_FILE_FAULT"] = "%s %d" % (fault, at)
    r = rc.run(REPORT_FAULTS if fault else REPORT, d, keys, env_extra=env)
    screen = open(os.path.join(d, "screen.txt"), encoding="utf-8", errors="replace").read() \
        if os.path.exists(os.path.join(d, "screen.txt")) else ""
    return r, prn, screen


def register(prn):
    return open(prn, "rb").read() if os.path.exists(prn) else b""


def state(d, name="ASSETS"):
    path = os.path.join(d, name + "-yearend.lst")
    return open(path, "rb").read() if os.path.exists(path) else None


# One whole year-end run: every asset rolled over once, and the register
# prints the year-to-date amounts from before the roll-over.
d = copy("whole")
r, prn, screen = run(d)
check(r.returncode == 0, "whole run: exit %d %s" % (r.returncode, r.stderr.decode()[-300:]))
check(rows(d) == ONE_ROLL, "whole run: every asset rolled over once")
WHOLE = register(prn)
masters = rc.masters_of(os.path.join(d, "MASTER.DBF"))
problems = rc.compare(rc.parse(rc.pages_of(prn), "Test Co", "12/31/26"),
                      rc.expected(rc.records(os.path.join(base, "ASSETS.DBF")), masters))
check(not problems, "whole run: the register as the tables before it give: %s" % problems[:3])
check(b"DONE" in (state(d) or b""), "whole run: the year-end file says the roll-over is done")
check("already closed" not in screen, "whole run: no word of a closed year")

# The file changes of a whole run: the first change no fault reaches.
lo, hi = 1, 1
while True:
    r, _, _ = run(copy("count"), fault="kill", at=hi)
    if r.returncode != -9:
        break
    lo, hi = hi, hi * 2
while hi - lo > 1:
    mid = (lo + hi) // 2
    r, _, _ = run(copy("count"), fault="kill", at=mid)
    lo, hi = (mid, hi) if r.returncode == -9 else (lo, mid)
CHANGES = lo
check(CHANGES > 1100, "whole run: %d file changes counted, one or more per asset" % CHANGES)

# Printed again (a paper jam): nothing rolled over a second time, the same
# register, and the screen says the year was closed before.
raw = open(os.path.join(d, "ASSETS.DBF"), "rb").read()
r, prn, screen = run(d)
check(r.returncode == 0, "reprint: exit %d" % r.returncode)
check(open(os.path.join(d, "ASSETS.DBF"), "rb").read() == raw, "reprint: the asset table is not written")
check(register(prn) == WHOLE, "reprint: the register is the first one again")
check("The year ending 12/31/26 was already closed" in screen, "reprint: the screen says so:\n" + screen)
# A report before the year end neither rolls over nor reads the year-end file.
r, prn, screen = run(d, "C\r113026 A\r")
check(r.returncode == 0 and rows(d) == ONE_ROLL and "closed" not in screen, "a report of 11/30/26 changes nothing")


def finish_and_check(d, what, keys=KEYS_ALL):
    """Runs the report once more without a fault: the books of one roll-over,
    the register of the whole run."""
    r, prn, screen = run(d, keys)
    if not check(r.returncode == 0, "%s, rerun: exit %d %s %s" % (what, r.returncode, r.stderr.decode()[-300:],
                                                                   screen[-300:])):
        return
    got = rows(d)
    bad = [i for i, (g, w) in enumerate(zip(got, ONE_ROLL)) if g != w]
    check(not bad and len(got) == len(ONE_ROLL), "%s: %d assets not rolled over exactly once (record %s: %s, want %s)"
          % (what, len(bad), bad[0] + 1 if bad else "-", got[bad[0]][:3] if bad else "", ONE_ROLL[bad[0]][:3]
             if bad else ""))
    check(register(prn) == WHOLE, "%s: the rerun prints the whole register as one run does" % what)


# Cut short at many points: killed before a counted change (table records,
# the year-end file's new file and its rename, the printout), sent SIGTERM
# there, or the disk full from there on. The next run goes on where it
# stopped.
points = sorted(set(list(range(1, 9)) + [CHANGES * k // 17 for k in range(1, 17)] + [CHANGES - 1]))
for fault, at_points, codes in (("kill", points, (-9,)),
                                ("term", points[1::2], (143, 0)),
                                ("full", points[::2], None)):
    for at in at_points:
        what = "%s at change %d of %d" % (fault, at, CHANGES)
        d = copy("cut")
        r, prn, screen = run(d, fault=fault, at=at)
        if codes is not None:
            check(r.returncode in codes, "%s: ended with %d" % (what, r.returncode))
        else:
            check(r.returncode != 0 or rows(d) == ONE_ROLL, "%s: a failed run ends with 0 (%s)" % (what, screen[-200:]))
        finish_and_check(d, what)

# Killed again and again, each run a little further, before one finishes.
d = copy("chain")
for at in (CHANGES // 5, 3, CHANGES // 3, CHANGES // 2, 7, CHANGES - 5):
    run(d, fault="kill", at=at)
finish_and_check(d, "killed six times")

# F10 stops the report before its first record: nothing is rolled over, and
# the next run rolls over everything.
d = copy("f10")
r, prn, screen = run(d, KEYS_ALL + F10)
check(r.returncode == 0 and rows(d) == BEFORE, "F10: nothing rolled over (%d)" % r.returncode)
finish_and_check(d, "F10, then a whole run")

# A range first (account 1, numbers 100 to 299), then all assets: each asset
# rolled over once; then the range again is a closed year.
RANGE = "C\r123126 R\r1\r100\r299\rN\r"
d = copy("range")
r, prn, screen = run(d, RANGE)
lo, hi = "  100 ", "  299 "
in_range = lambda i, row: i < 700 and lo <= row[0].ljust(6) <= hi
check(r.returncode == 0 and rows(d) == rolled(BEFORE, in_range), "range: only the range rolled over")
r, prn, screen = run(d, RANGE + F10)
check(rows(d) == rolled(BEFORE, in_range), "range, F10 after it: nothing changed")
finish_and_check(d, "a range, then all assets")
r, prn, screen = run(d, RANGE)
check(r.returncode == 0 and rows(d) == ONE_ROLL and "already closed" in screen,
      "range after the whole year: already closed, nothing rolled over")

# A year-end file of an earlier year is replaced; a damaged one stops the
# report before anything is written, with a line naming it.
d = copy("earlier")
r, prn, screen = run(d)
text = state(d).replace(b"YEAR " + "12/31/26".encode().hex().encode(), b"YEAR " + "12/31/25".encode().hex().encode())
with open(os.path.join(d, "ASSETS-yearend.lst"), "wb") as f:
    f.write(text)
shutil.copy(os.path.join(base, "ASSETS.DBF"), os.path.join(d, "ASSETS.DBF"))
finish_and_check(d, "after the year-end file of 12/31/25")
for name, damage in (("torn", lambda t: t[:len(t) // 2] + b"x\r\n"), ("binary", lambda t: bytes(range(256)) * 4),
                     ("empty", lambda t: b"")):
    d = copy("damaged_" + name)
    run(d, RANGE)
    good = rows(d)
    with open(os.path.join(d, "ASSETS-yearend.lst"), "r+b") as f:
        t = f.read()
        f.seek(0)
        f.truncate()
        f.write(damage(t))
    r, prn, screen = run(d)
    check(r.returncode == 222 and rows(d) == good and "ASSETS-yearend.lst cannot be read" in screen,
          "a %s year-end file: refused (%d), nothing written:\n%s" % (name, r.returncode, screen[-300:]))

# The history table has a year-end file of its own.
d = copy("history")
hist_before = rows(d, "HISTORY")
r, prn, screen = run(d, "H\r123126 A\r")
check(r.returncode == 0 and state(d, "HISTORY") is not None and state(d) is None and rows(d) == BEFORE
      and rows(d, "HISTORY") == rolled(hist_before), "history: rolled over in its own file")

exit_with_result()
