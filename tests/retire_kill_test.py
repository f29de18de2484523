import os
import shutil
import signal
import subprocess
import time

import dbfread
from run_test import FIXTURE, check, exit_with_result, program, work_dir

RETIRE = program("retire-to-history")
work = work_dir()
ASSETS = 3000


def write_company(d):
    os.makedirs(d)
    lines = ["company|Kill Co|12/31/26|MASTER|ASSETS|HISTORY", "master| 1|Office equipment", "master| 2|Vehicles"]
    for i in range(ASSETS):
        book = "0.00" if i % 2 == 0 else "10.00"
        note = ("note of asset %d\\nsecond line" % i) if i % 3 == 0 else ""
        lines.append("asset|A| %d|%5d |Item %d|S%d|Main||01/15/24|100.00|0|%s|1|2|||%s"
                     % (1 + i % 2, 10000 + i, i, i, book, note))
    for i in range(50):
        lines.append("asset|H| 2|%5d |Retired %d|R%d|Yard||01/15/20|50.00|0|0|0|0|||old note %d" % (500 + i, i, i, i))
    spec = os.path.join(work, "spec.txt")
    with open(spec, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([FIXTURE, d, spec], check=True)


def table(d, name):
    """Live records as (account, number, description, note)."""
    return sorted((r["ACCOUNT"], r["ASSETNO"], r["DESCRIPT"], (r["NOTES"] or ""))
                  for r in dbfread.DBF(os.path.join(d, name + ".DBF")))


def env_for(d):
    return dict(os.environ, DEPR_HEADLESS="1", DEPR_KEYS="", DEPR_SCREEN_DUMP=os.path.join(d, "screen.txt"))


def run_to_end(d, what):
    """Runs the program until it ends well; an index it calls corrupt is
    deleted and the program run again, as its box says."""
    for _ in range(4):
        r = subprocess.run([RETIRE, "1"], cwd=d, env=env_for(d), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=600)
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
everyone = sorted(first_assets + first_history)
want_history = sorted(first_history + [a for a in first_assets if a[2].startswith("Item") and int(a[2][5:]) % 2 == 0])
want_assets = sorted(a for a in first_assets if int(a[2][5:]) % 2 == 1)

# One whole run, to know how long a run takes.
d = os.path.join(work, "whole")
shutil.copytree(original, d)
start = time.monotonic()
check(run_to_end(d, "whole run"), "a whole run")
whole = time.monotonic() - start
check(table(d, "HISTORY") == want_history and table(d, "ASSETS") == want_assets, "a whole run moves the right assets")

# Kills spread over the run (index builds, the pass, the pack), one run cut
# short each; and one company killed again and again before it is let finish.
points = [whole * k / 24 for k in range(1, 25)]
chains = [[whole * f for f in (0.2, 0.25, 0.3, 0.5, 0.1, 0.7)]]
for n, delays in enumerate([[p] for p in points] + chains):
    what = "kill after %s s" % ", ".join("%.3f" % x for x in delays)
    d = os.path.join(work, "kill%d" % n)
    shutil.copytree(original, d)
    for delay in delays:
        p = subprocess.Popen([RETIRE, "1"], cwd=d, env=env_for(d), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        p.send_signal(signal.SIGKILL)
        p.wait()
        # Meanwhile no asset is lost: each is live in one table or the other.
        seen = set(table(d, "ASSETS")) | set(table(d, "HISTORY"))
        check(seen == set(everyone), "%s: assets lost meanwhile: %s" % (what, sorted(set(everyone) - seen)[:5]))
    if run_to_end(d, what):
        h, a = table(d, "HISTORY"), table(d, "ASSETS")
        dup = len(h) - len(set(h))
        check(h == want_history and a == want_assets,
              "%s: afterwards %d in history (%d twice), %d assets; %d and %d expected"
              % (what, len(h), dup, len(a), len(want_history), len(want_assets)))
    shutil.rmtree(d)

exit_with_result()
