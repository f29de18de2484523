import os
import shutil
import subprocess

from period_end import CALC, MAKE_COMPANY, POST, snapshot
from run_test import BIN, check, exit_with_result, program, work_dir

REPORT = program("depreciation-report")
RETIRE = program("retire-to-history")
BROWSER = os.path.join(BIN, "browser", "history-browser")
work = work_dir()
d = os.path.join(work, "co")
subprocess.run([MAKE_COMPANY, d, "--history", "3"], check=True, stdout=subprocess.DEVNULL)
# No index yet: a program that touched a table would build it first.
for name in os.listdir(d):
    if name.upper().endswith(".IND"):
        os.remove(os.path.join(d, name))


def run(prog, extra=None, stdin=subprocess.DEVNULL):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DEPR_HEADLESS", "DEPR_KEYS", "DEPR_KEYS_FILE", "DEPR_SCREEN_DUMP", "LPT1")}
    env.update({"DEPR_TODAY": "2026-12-27", "LPT1": os.path.join(work, "lpt1.prn")})
    env.update(extra or {})
    return subprocess.run([prog, "1"], cwd=d, env=env, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=120)


# The programs that ask questions, with no terminal and no key script: one
# line on standard error, status 1, and no file of the company touched.
before = snapshot(d)
for prog, name in ((CALC, "depreciation-calc"), (REPORT, "depreciation-report"), (BROWSER, "history-browser")):
    r = run(prog)
    check(r.returncode == 1, "%s without a terminal: status %d" % (name, r.returncode))
    check(r.stderr.decode() == name + " needs a terminal; DEPR_KEYS feeds it keys without one\n",
          "%s says: %r" % (name, r.stderr.decode()))
    check(r.stdout == b"", "%s draws nothing: %r" % (name, r.stdout[:80]))
    check(snapshot(d) == before, "%s touched the company's files" % name)

# A key script stands in for the terminal: the calculation runs from it.
r = run(CALC, {"DEPR_KEYS": "123126yyy"})
check(r.returncode == 0, "the calculation from DEPR_KEYS: status %d %s" % (r.returncode, r.stderr.decode()[-200:]))
with open(os.path.join(d, "date.lst"), "rb") as f:
    check(f.read() == b"12/31/26\r\n", "the calculation from DEPR_KEYS calculated 12/31/26")

# The posting and the retirement ask nothing: they run to their end.
r = run(POST)
check(r.returncode == 0, "the posting without a terminal: status %d %s" % (r.returncode, r.stderr.decode()[-200:]))
check(os.path.getsize(os.path.join(work, "lpt1.prn")) > 0, "the posting printed its journal")
r = run(RETIRE)
check(r.returncode == 0, "the retirement without a terminal: status %d %s" % (r.returncode, r.stderr.decode()[-200:]))

exit_with_result()
