"""The common start of the tests that run the programs: the build's programs
and tools, the checks counted as they fail, a work directory of the test's
own (removed when the test ends, however it ends), and fixture companies
written by asset_fixture."""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

BIN = os.environ.get("DEPR_BINARY_DIR", "")
FIXTURE = os.path.join(BIN, "tools", "asset_fixture")

failures = []


def program(name):
    return os.path.join(BIN, "programs", name)


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


def exit_with_result():
    sys.exit(1 if failures else 0)


def work_dir():
    d = tempfile.mkdtemp(prefix="depr-run-")
    atexit.register(shutil.rmtree, d, True)
    return d


def fixture_company(d, lines, fye="12/31/26", masters=("Office equipment", "Vehicles")):
    """The company directory d (made new) written by asset_fixture from the
    asset lines given, with its accounts' masters (numbered from 1). The
    report's selection screen is not in it: the programs find the build's."""
    os.makedirs(d)
    spec = os.path.join(d, "spec.txt")
    with open(spec, "w") as f:
        f.write("company|Test Co|%s|MASTER|ASSETS|HISTORY\n" % fye)
        f.write("".join("master|%2d|%s\n" % (n, m) for n, m in enumerate(masters, 1)))
        f.write("\n".join(lines) + "\n")
    subprocess.run([FIXTURE, d, spec], check=True)
    os.remove(spec)
    return d
