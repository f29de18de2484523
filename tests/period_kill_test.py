"""The calculation and the posting cut short at every file change of their
run (SIGKILL, SIGTERM, a full disk from that change on), and the posting
killed by its print spooler at points of the journal, then run again: the
books end as one uninterrupted run leaves them, every amount posted once,
one journal (a posting cut short while it printed prints it whole again,
having posted nothing). Meanwhile nothing is posted from a calculation that
did not finish, and date.lst is old or new, never anything else. The
uninterrupted run is itself checked against the journal and the postings
worked out here from the tables (read with dbfread)."""
import os
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor

from period_end import *
from run_test import program

# The test builds of the programs: they fail where DEPR_FILE_FAULT says, and
# their one-second waits do not sleep.
CALC_FAULTS = program("depreciation-calc-faults")
POST_FAULTS = program("depreciation-posting-faults")
KEYS = "123126yyy"
OLD_DATE, NEW_DATE = b"11/30/26\r\n", b"12/31/26\r\n"

work = sys.argv[1]
base = os.path.join(work, "base")
make_company(base)
run(CALC, base, ["1"], "123126yyn")  # the indexes built, nothing else changed
with open(os.path.join(base, "date.lst"), "wb") as f:
    f.write(OLD_DATE)


def read(d, name):
    path = os.path.join(d, name)
    return open(path, "rb").read() if os.path.exists(path) else None


def books(d):
    """The asset table's records, date.lst, and the names in the directory."""
    return table(d, "ASSETS.DBF"), read(d, "date.lst"), sorted(os.listdir(d))


def same_books(d, want, what):
    got = books(d)
    for part, g, w in zip(("assets", "date.lst", "files"), got, want):
        if g != w:
            return check(False, f"{what}: the {part} differ from an uninterrupted run's"
                         + (f": {g} instead of {w}" if part != "assets" else ""))
    return True


def scenario(src, name):
    d = fresh_copy(src, name)
    if os.path.exists(journal_path(d)):
        os.remove(journal_path(d))
    return d


def journal(d):
    return read(os.path.dirname(journal_path(d)), os.path.basename(journal_path(d))) or b""


# --- The uninterrupted run, checked against the tables.
ref = scenario(base, "ref")
before = key_order(table(ref, "ASSETS.DBF"))
rc, _ = run(CALC, ref, ["1"], KEYS)
check(rc == 0, f"uninterrupted calculation: status {rc}")
calculated = books(ref)
check(any(a["CURDEPR"] > 0 for a in calculated[0]), "the period calculates amounts to post")
snapshot_calculated = fresh_copy(ref, "calculated")
rc, _ = run(POST, ref, ["1"])
check(rc == 0, f"uninterrupted posting: status {rc}")
posted = books(ref)
ref_journal = journal(ref)
want, _, _ = expected_journal([(a["ACCOUNT"], a["CURDEPR"]) for a in key_order(calculated[0])],
                              table(ref, "MASTER.DBF"), "12/31/26")
compare_journal(journal_pages(ref_journal), want, "uninterrupted journal")
posted_right(calculated[0], posted[0], "uninterrupted posting")


def faulted(prog, d, fault, keys=""):
    """Runs prog with the fault: True when the fault came."""
    _, _, errors = run_with_errors(prog, d, ["1"], keys, env={"DEPR_FILE_FAULT": fault})
    return "DEPR_FILE_FAULT at" in errors


pool = ThreadPoolExecutor(max_workers=4)


def sweep(label, case, least):
    """Runs case(k) for k = 1, 2, ... (a few at once) until the fault at k
    no longer comes: case gives whether it came. At least `least` changes
    are expected."""
    k = 1
    while True:
        came = list(pool.map(case, range(k, k + 8)))
        if not all(came):
            last = k + came.index(False) - 1
            return check(last >= least, f"{label}: only {last} file changes")
        k += 8


# --- The calculation.
def calculation_meanwhile(d, what):
    """After a calculation cut short: date.lst old or new; while calc.run is
    there the posting refuses and changes nothing; without it nothing was
    calculated, or the run had finished (True)."""
    lst = read(d, "date.lst")
    check(lst in (OLD_DATE, NEW_DATE), f"{what}: date.lst holds {lst!r}")
    if "calc.run" in os.listdir(d):
        files = snapshot(d)
        rc, _ = run(POST, d, ["1"], "\\e")
        check(rc == 1 and not journal(d), f"{what}: the posting refuses (status {rc}), prints nothing")
        same_files(files, snapshot(d), f"{what}: the refused posting")
        return False
    if books(d) == calculated:
        return True
    check(lst == OLD_DATE and table(d, "ASSETS.DBF") == table(base, "ASSETS.DBF"),
          f"{what}: no calc.run, yet the tables or date.lst changed")
    return False


def calculation_completes(d, what):
    rc, screen = run(CALC_FAULTS, d, ["1"], KEYS)
    check(rc == 0 and "Already Calculated" not in screen, f"{what}: the rerun calculates (status {rc})")
    same_books(d, calculated, what)


for mode in ("kill", "term", "full"):
    def calculation_cut_short(k, mode=mode):
        what = f"calculation, {mode} at change {k}"
        d = scenario(base, f"calc-{mode}-{k}")
        came = faulted(CALC_FAULTS, d, f"{mode} {k}", KEYS)
        if came and not calculation_meanwhile(d, what):
            calculation_completes(d, what)
        else:
            same_books(d, calculated, f"{what} (the run ended before)")
        shutil.rmtree(d)
        return came
    sweep(f"calculation, {mode}", calculation_cut_short, 40)

# One company cut short again and again before it is let finish.
d = scenario(base, "calc-chain")
for k in (20, 2, 35, 4, 5, 41):
    check(faulted(CALC_FAULTS, d, f"kill {k}", KEYS), f"calculation killed again at {k}: the fault came")
    calculation_meanwhile(d, f"calculation killed again at {k}")
calculation_completes(d, "calculation killed six times")


# --- The posting.
def posting_meanwhile(d, what, printed=None):
    """After a posting cut short: with post.run the journal was printed whole
    ("printed"); without it nothing is posted ("nothing"), or the run had
    finished ("finished"). printed: what the printer got, when not the
    company's LPT1 file."""
    printed = journal(d) if printed is None else printed
    if "post.run" in os.listdir(d):
        check(read(d, "post.run") == NEW_DATE and printed == ref_journal,
              f"{what}: post.run is there but the journal was not printed whole")
        return "printed"
    if books(d) == posted:
        check(printed == ref_journal, f"{what}: the run finished, but its journal is not whole")
        return "finished"
    check(table(d, "ASSETS.DBF") == calculated[0], f"{what}: assets posted without post.run")
    return "nothing"


def posting_completes(d, what, printed_whole):
    printed_before = journal(d)
    rc, screen = run(POST_FAULTS, d, ["1"])
    check(rc == 0, f"{what}: the rerun posts (status {rc})")
    same_books(d, posted, what)
    got = journal(d)
    if printed_whole:
        check(got == ref_journal, f"{what}: a second journal was printed ({len(got)} bytes, one is {len(ref_journal)})")
        check("not printed again" in screen, f"{what}: the rerun does not say it did not print again")
    else:
        check(got == printed_before + ref_journal and ref_journal.startswith(printed_before),
              f"{what}: the rerun did not print the whole journal after the {len(printed_before)} bytes printed")


for mode in ("kill", "term", "full"):
    def posting_cut_short(k, mode=mode):
        what = f"posting, {mode} at change {k}"
        d = scenario(snapshot_calculated, f"post-{mode}-{k}")
        came = faulted(POST_FAULTS, d, f"{mode} {k}")
        state = posting_meanwhile(d, what) if came else "finished"
        if state != "finished":
            posting_completes(d, what, state == "printed")
        if not came:
            same_books(d, posted, f"{what} (the run ended before)")
            check(journal(d) == ref_journal, f"{what} (the run ended before): its journal")
        shutil.rmtree(d)
        return came
    sweep(f"posting, {mode}", posting_cut_short, 30)

# A posting killed again and again once its journal is printed.
d = scenario(snapshot_calculated, "post-chain")
for k in (20, 3, 12, 2, 30):
    check(faulted(POST_FAULTS, d, f"kill {k}"), f"posting killed again at {k}: the fault came")
    check(posting_meanwhile(d, f"posting killed again at {k}") == "printed", f"posting killed again at {k}")
posting_completes(d, "posting killed five times", True)

# The print spooler kills the posting after taking some of the journal.
killer = os.path.join(work, "kills-its-parent.sh")
with open(killer, "w") as f:
    f.write('head -c "$1" >> "$2"\nkill -KILL $PPID\n')
size = len(ref_journal)
for n in (0, 1, 80, size // 2, size - 1, size):
    what = f"posting killed by its spooler after {n} bytes"
    d = scenario(snapshot_calculated, "post-spooler")
    taken = os.path.join(work, "taken.prn")
    if os.path.exists(taken):
        os.remove(taken)
    rc, _ = run(POST_FAULTS, d, ["1"], env={"LPT1": f"|/bin/sh {killer} {n} {taken}"})
    check(rc == -9, f"{what}: status {rc}")
    check(posting_meanwhile(d, what, b"") == "nothing", f"{what}: something was posted")
    check(read(work, "taken.prn") in (None, ref_journal[:n]), f"{what}: the spooler took other bytes")
    posting_completes(d, what, False)

# The print spooler sends SIGTERM after taking some of the journal, and then
# takes the rest. The signal stops the posting while it waits for the
# spooler (nothing posted: the rerun prints the whole journal again), or
# once the spooler has taken the whole journal (the rerun posts whatever is
# left without printing it again).
terminator = os.path.join(work, "stops-its-parent.sh")
with open(terminator, "w") as f:
    f.write('head -c "$1" >> "$2"\nkill -TERM $PPID\ncat >> "$2"\n')
for n in (0, size // 2, size):
    what = f"posting stopped by its spooler's SIGTERM after {n} bytes"
    d = scenario(snapshot_calculated, "post-spooler-term")
    # A file of this run's own: a spooler ended by the posting may leave its
    # cat behind, still writing after the posting has gone.
    taken = os.path.join(work, f"taken-{n}.prn")
    rc, _ = run(POST_FAULTS, d, ["1"], env={"LPT1": f"|/bin/sh {terminator} {n} {taken}"})
    state = posting_meanwhile(d, what, read(work, os.path.basename(taken)))
    if state == "printed":
        rc, screen = run(POST_FAULTS, d, ["1"])
        check(rc == 0 and "not printed again" in screen and not journal(d), f"{what}: the rerun printed again")
        same_books(d, posted, what)
    elif state == "nothing":
        posting_completes(d, what, False)

finish("period kill runs")
