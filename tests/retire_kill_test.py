import collections
import concurrent.futures
import os
import shutil
import subprocess

import dbfread
from run_test import BIN, FIXTURE, check, exit_with_result, program, work_dir

RETIRE = program("retire-to-history")
# The same program with file faults chosen by the environment: killed just
# before its k-th file change, or failing every write from the k-th on as on
# a full disk; small batches, so that a run has many of them.
FAULTS = os.path.join(BIN, "tools", "retire_faults")
BATCH = "40"
work = work_dir()
ASSETS = 600


def write_company(d):
    os.makedirs(d)
    lines = ["company|Kill Co|12/31/26|MASTER|ASSETS|HISTORY", "master| 1|Office equipment", "master| 2|Vehicles"]
    for i in range(ASSETS):
        book = "0.00" if i % 2 == 0 else "10.00"
        note = ("note of asset %d\\nsecond line" % i) if i % 3 == 0 else ""
        line = "asset|A| %d|%5d |Item %d|S%d|Main||01/15/24|100.00|0|%s|1|2|||%s" % (1 + i % 2, 10000 + i, i, i, book, note)
        lines.append(line)
        # Every fifth due asset was entered twice; every seventh is equal to
        # a record retired in an earlier year.
        if i % 10 == 0:
            lines.append(line)
        if i % 14 == 0:
            lines.append(line.replace("asset|A|", "asset|H|", 1))
    for i in range(50):
        lines.append("asset|H| 2|%5d |Retired %d|R%d|Yard||01/15/20|50.00|0|0|0|0|||old note %d" % (500 + i, i, i, i))
    spec = os.path.join(work, "spec.txt")
    with open(spec, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([FIXTURE, d, spec], check=True)


def table(d, name):
    """Live records as (account, number, description, note), read by dbfread."""
    return collections.Counter((r["ACCOUNT"], r["ASSETNO"], r["DESCRIPT"], (r["NOTES"] or ""))
                               for r in dbfread.DBF(os.path.join(d, name + ".DBF")))


def env_for(d, **faults):
    env = dict(os.environ, DEPR_HEADLESS="1", DEPR_KEYS="", DEPR_SCREEN_DUMP=os.path.join(d, "screen.txt"),
               DEPR_MOVE_BATCH=BATCH)
    env.update({k: str(v) for k, v in faults.items()})
    return env


def run(d, exe=RETIRE, **faults):
    return subprocess.run([exe, "1"], cwd=d, env=env_for(d, **faults), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)


def run_to_end(d, what):
    """Runs the program until it ends well; an index it calls corrupt is
    deleted and the program run again, as its box says."""
    for _ in range(4):
        r = run(d)
        if r.returncode == 0:
            return True
        screen = open(os.path.join(d, "screen.txt"), encoding="utf-8", errors="replace").read()
        if r.returncode == 3 and "History index is corrupt" in screen:
            os.remove(os.path.join(d, "HISTORY.IND"))
        elif r.returncode == 3 and "Assets index is corrupt" in screen:
            os.remove(os.path.join(d, "ASSETS.IND"))
        else:
            check(False, "%s: the next run ended with %d:\n%s" % (what, r.returncode, screen))
            return False
    check(False, "%s: no run ended well" % what)
    return False


original = os.path.join(work, "original")
write_company(original)
first_assets, first_history = table(original, "ASSETS"), table(original, "HISTORY")
everyone = first_assets + first_history
due = collections.Counter({a: n for a, n in first_assets.items() if int(a[2][5:]) % 2 == 0})
want_history = first_history + due
want_assets = first_assets - due
check(sum(due.values()) == 360 and max(due.values()) == 2, "the company has 360 due assets, twins among them")


def check_books(d, what):
    h, a = table(d, "HISTORY"), table(d, "ASSETS")
    check(h == want_history and a == want_assets,
          "%s: afterwards history %d (missing %s, twice %s), assets %d; %d and %d expected"
          % (what, sum(h.values()), list((want_history - h).items())[:3], list((h - want_history).items())[:3],
             sum(a.values()), sum(want_history.values()), sum(want_assets.values())))
    check(not os.path.exists(os.path.join(d, "ASSETS.RET")), "%s: the work file is removed" % what)


def check_nothing_lost(d, what):
    # Meanwhile every asset is live in one table or the other (or both).
    lost = everyone - (table(d, "ASSETS") + table(d, "HISTORY"))
    check(not lost, "%s: assets lost meanwhile: %s" % (what, list(lost.items())[:3]))


# One whole run with the faults program, counting its file changes.
d = os.path.join(work, "whole")
shutil.copytree(original, d)
count_file = os.path.join(work, "changes")
r = run(d, FAULTS, DEPR_CHANGE_COUNT=count_file)
changes = int(open(count_file).read())
check(r.returncode == 0 and changes > 1000, "a whole run (%d, %d file changes)" % (r.returncode, changes))
check_books(d, "a whole run")

# Killed just before file change k: each of the first ones (the index builds
# and the first batch's work file, copies and marks), then spread over the
# run, then each of the last ones (the last batch, the work file's removal,
# the pack); the next run finishes the books.
points = sorted(set(list(range(1, 31)) + [changes * j // 40 for j in range(1, 40)] +
                    list(range(changes - 30, changes + 1))))


def killed_at(k):
    what = "killed at change %d of %d" % (k, changes)
    d = os.path.join(work, "kill%d" % k)
    shutil.copytree(original, d)
    r = run(d, FAULTS, DEPR_KILL_AT_CHANGE=k)
    check(r.returncode == -9, "%s: the kill came (%d)" % (what, r.returncode))
    check_nothing_lost(d, what)
    if run_to_end(d, what):
        check_books(d, what)
    shutil.rmtree(d)


# Every write from the k-th on fails, as on a full disk: the run ends on the
# error display, and the next one finishes the books.
def full_disk_from(k):
    what = "full disk from write %d" % k
    d = os.path.join(work, "full%d" % k)
    shutil.copytree(original, d)
    r = run(d, FAULTS, DEPR_FAIL_AT_WRITE=k)
    check(r.returncode != 0, "%s: the run fails (%d)" % (what, r.returncode))
    check_nothing_lost(d, what)
    if run_to_end(d, what):
        check_books(d, what)
    shutil.rmtree(d)


with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    jobs = [pool.submit(killed_at, k) for k in points]
    jobs += [pool.submit(full_disk_from, k) for k in [1, 5, 20, 200, changes // 4, changes // 2, changes * 3 // 4]]
    for j in jobs:
        j.result()

# One company killed again and again, each run at another point, before a
# run is let finish.
d = os.path.join(work, "chain")
shutil.copytree(original, d)
for k in [changes // 3, 7, changes // 2, 30, changes // 5, changes - 10]:
    r = run(d, FAULTS, DEPR_KILL_AT_CHANGE=k)
    check_nothing_lost(d, "killed again at %d" % k)
if run_to_end(d, "killed again and again"):
    check_books(d, "killed again and again")

exit_with_result()
