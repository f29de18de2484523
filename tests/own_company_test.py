"""The period-end cycle on a company the user made: tables written by
python3-dbf, files named in mixed case, and neither the report's selection
screen nor the editor's help file in the company's directory. The five
programs run headless, from the build tree and from an installed prefix
(`cmake --install`): the calculation's amounts against the hand-worked
months, the journal line by line and the posted fields against the tables
read back by dbfread, the year-end roll-over, the retirement of the fully
depreciated assets with their notes, and the browser's note window with the
help menu of the installation's help file. Files of the same names in the
company's directory are taken first."""
import os
import shutil
import subprocess
import sys

import dbfread
import dbf_company
from period_end import compare_journal, expected_journal, journal_pages, key_order
from run_test import BIN, check, exit_with_result, work_dir

work = work_dir()
PGDN, F1, F4 = "\\e[6~", "\\eOP", "\\eOS"
HELP_MENU = "EDITOR HELP MENU"
NO_HELP = "Could not find the Help File"


def run(programs, prog, d, keys="", path="/usr/bin:/bin"):
    dump = os.path.join(work, "screen.txt")
    if os.path.exists(dump):
        os.remove(dump)
    env = dict(os.environ, DEPR_HEADLESS="1", DEPR_KEYS=keys, DEPR_SCREEN_DUMP=dump, DEPR_TODAY="2026-12-31",
               LPT1=os.path.join(work, "printer.prn"), PATH=path)
    env.pop("DEPR_KEYS_FILE", None)
    p = subprocess.run([programs[prog], "1"], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=120)
    screen = open(dump, encoding="utf-8").read() if os.path.exists(dump) else ""
    return p.returncode, screen


def assets_of(d, base):
    return {(r["ASSETNO"] or "").strip(): r for r in dbfread.DBF(dbf_company.path_of(d, base), load=True)}


def printed():
    path = os.path.join(work, "printer.prn")
    data = open(path, "rb").read() if os.path.exists(path) else b""
    if os.path.exists(path):
        os.remove(path)
    return data


def cycle(programs, where):
    d = dbf_company.write_company(os.path.join(work, where))
    printed()  # nothing left from an earlier run
    master, assets, history = dbf_company.BASES
    start = assets_of(d, assets)

    status, screen = run(programs, "calc", d, "123126yyy")
    check(status == 0, f"{where}: the calculation ended with {status}")
    calculated = assets_of(d, assets)
    for no, amount in dbf_company.YEAR_END_AMOUNTS.items():
        check(abs(calculated[no]["CURDEPR"] - amount) < 0.005,
              f"{where}: asset {no} calculated {calculated[no]['CURDEPR']}, the month is {amount}")

    status, screen = run(programs, "post", d)
    check(status == 0, f"{where}: the posting ended with {status}")
    masters = list(dbfread.DBF(dbf_company.path_of(d, master), load=True))
    amounts = [(r["ACCOUNT"], r["CURDEPR"]) for r in key_order(list(calculated.values()))]
    want, _, _ = expected_journal(amounts, masters, "12/31/26")
    compare_journal(journal_pages(printed()), want, f"{where}: the journal")
    posted = assets_of(d, assets)
    for no, amount in dbf_company.YEAR_END_AMOUNTS.items():
        a, b = start[no], posted[no]
        check(abs(b["BOOKVALUE"] - (a["BOOKVALUE"] - amount)) < 0.005, f"{where}: asset {no}'s book value")
        check(abs(b["YTDDEPR"] - (a["YTDDEPR"] + amount)) < 0.005, f"{where}: asset {no}'s year to date")
        check(b["CURDEPR"] == 0, f"{where}: asset {no} left unposted")

    # The report at the fiscal-year end: its selection screen comes with
    # the installation; the year rolls over.
    status, screen = run(programs, "report", d, "c\r123126 a\r")
    check(status == 0, f"{where}: the report ended with {status}: {screen[:300]}")
    check(b"Depreciation Report for Own Books Ltd" in printed(), f"{where}: no report printed")
    rolled = assets_of(d, assets)
    for no in dbf_company.YEAR_END_AMOUNTS:
        check(rolled[no]["YTDDEPR"] == 0 and abs(rolled[no]["LASTYRDEPR"] - posted[no]["YTDDEPR"]) < 0.005,
              f"{where}: asset {no} not rolled over")

    status, screen = run(programs, "retire", d)
    check(status == 0, f"{where}: the retirement ended with {status}")
    check(sorted(assets_of(d, assets)) == ["101", "102", "201"], f"{where}: the assets left")
    moved = assets_of(d, history)
    check(sorted(moved) == ["103", "202", "90", "91"], f"{where}: the history holds {sorted(moved)}")
    check(moved.get("103", {}).get("NOTES", "").rstrip() == "Replaced soon", f"{where}: the note moved")

    # The browser: the first retired asset, its note, and the editor's help.
    status, screen = run(programs, "browser", d, PGDN + F4 + F1)
    check(HELP_MENU in screen and "Moving the cursor" in screen and NO_HELP not in screen,
          f"{where}: the browser's note window shows no help menu: {screen[:600]}")
    # (the help menu covers the note's end)
    check("Replaced" in screen, f"{where}: the note of the first history asset is not shown")
    check(not any(n.upper() in ("SELECTION.SQZ", "EDITOR.HLP") for n in os.listdir(d)),
          f"{where}: the installation's files were put in the company's directory")
    return d


build = {"calc": os.path.join(BIN, "programs", "depreciation-calc"),
         "post": os.path.join(BIN, "programs", "depreciation-posting"),
         "report": os.path.join(BIN, "programs", "depreciation-report"),
         "retire": os.path.join(BIN, "programs", "retire-to-history"),
         "browser": os.path.join(BIN, "browser", "history-browser")}
d = cycle(build, "build-tree")

# Files of the company's own directory come first: a help file of its own,
# and a selection screen that is no screen at all.
with open(os.path.join(d, "Editor.hlp"), "w", newline="") as f:
    f.write("*Our own topic\r\nwhat we wrote\r\n#\r\n")
status, screen = run(build, "browser", d, PGDN + F4 + F1)
check("Our own topic" in screen and "Moving the cursor" not in screen, "the company's own help file is not used")
os.remove(os.path.join(d, "Editor.hlp"))
# PATH comes before the installation.
bin_dir = os.path.join(work, "path-bin")
os.makedirs(bin_dir)
with open(os.path.join(bin_dir, "EDITOR.HLP"), "w", newline="") as f:
    f.write("*On the path\r\nfound on PATH\r\n#\r\n")
status, screen = run(build, "browser", d, PGDN + F4 + F1, path="/usr/bin:" + bin_dir)
check("On the path" in screen, "the help file on PATH is not used")
# A selection screen of the company's own: the frame's corner drawn as '+'.
source = open(os.path.join(os.environ["DEPR_SOURCE_DIR"], "tools", "screens", "selection.scr"), encoding="utf-8").read()
local = os.path.join(work, "local.scr")
with open(local, "w", encoding="utf-8") as f:
    f.write(source.replace("\u2554", "+", 1))
subprocess.run([os.path.join(BIN, "tools", "sqz_encode"), "image", local, os.path.join(d, "Selection.Sqz")], check=True)
status, screen = run(build, "report", d, "")
check(screen.split("\n")[2].startswith("    +"), "the company's own selection screen is not read first")

# An installed copy in a prefix of its own.
prefix = os.path.join(work, "prefix")
p = subprocess.run(["cmake", "--install", BIN, "--prefix", prefix], capture_output=True, text=True)
if check(p.returncode == 0, "cmake --install failed: " + p.stderr[-500:]):
    share = os.path.join(prefix, "share", "depreciation")
    check(sorted(os.listdir(share)) == ["EDITOR.HLP", "SELECTION.SQZ"], f"share/depreciation holds {os.listdir(share)}")
    names = {"calc": "depreciation-calc", "post": "depreciation-posting", "report": "depreciation-report",
             "retire": "retire-to-history", "browser": "history-browser"}
    check(sorted(os.listdir(os.path.join(prefix, "bin"))) == sorted(names.values()), "bin/ holds the five programs")
    installed = {k: os.path.join(prefix, "bin", v) for k, v in names.items()}
    # Found from their own place: prefix/bin to prefix/share/depreciation.
    cycle(installed, "installed")

exit_with_result()
