import os
import subprocess

import dbf
import dbfread
import report_check as rc
from run_test import check, exit_with_result, fixture_company, program, work_dir

RETIRE = program("retire-to-history")
REPORT = program("depreciation-report")
work = work_dir()


def company(name, lines):
    return fixture_company(os.path.join(work, name), lines)


def asset(table, acct, number, desc, book, note="", price=100, residual=0, deleted=False, ytd=3, lastyr=4,
          curdate="11/30/26", curdepr=2):
    line = "|".join(["asset", table, acct, number, desc, "SN-" + number.strip(), "Plant", "other " + desc,
                     "01/15/24", "%.2f" % price, "%.2f" % residual, "%.2f" % book, "%.2f" % ytd, "%.2f" % lastyr,
                     curdate, "%.2f" % curdepr, note])
    return line + ("|D" if deleted else "")


def rows(d, table):
    """Live records with their notes, read by dbfread, and the notes read by
    dbf too: (key, fields without the note block, note text)."""
    out = []
    for r in dbfread.DBF(os.path.join(d, table + ".DBF")):
        r = dict(r)
        note = r.pop("NOTES") or ""
        out.append(((r["ACCOUNT"], r["ASSETNO"]), r, note))
    t = dbf.Table(os.path.join(d, table + ".DBF"))
    t.open()
    other = []
    for rec in t:
        if not dbf.is_deleted(rec):
            other.append((((rec.account or "").rstrip(), (rec.assetno or "").rstrip()), (rec.notes or "").rstrip()))
    t.close()
    mine = [((k[0] or "", k[1] or ""), n.rstrip()) for k, _, n in out]
    check(sorted(mine) == sorted(other), "%s: the notes read the same in dbf and dbfread" % table)
    return out


def run(d, company_no="1", keys=""):
    env = dict(os.environ, DEPR_HEADLESS="1", DEPR_KEYS=keys, DEPR_SCREEN_DUMP=os.path.join(d, "screen.txt"))
    return subprocess.run([RETIRE] + ([company_no] if company_no else []), cwd=d, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=300)


def screen(d):
    p = os.path.join(d, "screen.txt")
    return open(p, encoding="utf-8", errors="replace").read() if os.path.exists(p) else ""


def snapshot(d):
    return {f: open(os.path.join(d, f), "rb").read() for f in os.listdir(d) if f != "screen.txt"}


# Which assets move: book value 0.00 and -5.00 do, 0.01 and a positive
# residual value do not; every field and the note go along; the history
# table's own records stay.
MIXED = [
    asset("A", " 1", "  100 ", "Zero", 0, "first note\\nsecond line"),
    asset("A", " 1", "  101 ", "Negative", -5),
    asset("A", " 1", "  102 ", "A cent", 0.01, "kept note"),
    asset("A", " 2", "  200 ", "Residual", 100, residual=100),
    asset("A", " 2", "  201 ", "Zero with note", 0, "van note"),
    asset("A", "b1", "  100 ", "Lower-case account", 0, "lower note"),
    asset("H", " 2", "  900 ", "Old", 0, "old history note"),
]
d = company("mixed", MIXED)
assets_before, history_before = rows(d, "ASSETS"), rows(d, "HISTORY")
r = run(d)
check(r.returncode == 0, "mixed: exit %d %s" % (r.returncode, r.stderr.decode()[-300:]))
assets_after, history_after = rows(d, "ASSETS"), rows(d, "HISTORY")
moving = [x for x in assets_before if x[1]["BOOKVALUE"] <= 0]
staying = [x for x in assets_before if x[1]["BOOKVALUE"] > 0]
check(sorted(k for k, _, _ in moving) == [(" 1", "  100"), (" 1", "  101"), (" 2", "  201"), ("b1", "  100")],
      "mixed: the assets at or below zero book value move")
check(sorted((k, f, n) for k, f, n in assets_after) == sorted((k, f, n) for k, f, n in staying),
      "mixed: the others stay as they were, notes and all")
check(sorted((k, tuple(sorted(f.items())), n) for k, f, n in history_after) ==
      sorted((k, tuple(sorted(f.items())), n) for k, f, n in history_before + moving),
      "mixed: the history table holds its records and the moved ones, every field and note kept")
# The asset table was packed: only live records remain in the file.
check(len(list(dbfread.DBF(os.path.join(d, "ASSETS.DBF"), load=True).deleted)) == 0, "mixed: asset table packed")
# A second run moves nothing.
before = snapshot(d)
r = run(d)
check(r.returncode == 0 and rows(d, "HISTORY") == history_after and rows(d, "ASSETS") == assets_after,
      "mixed: a second run moves nothing")
# The report opens the history table afterwards without a corrupt box.
rep = rc.run(REPORT, d, "H\r113026 A\r")
check(rep.returncode == 0, "mixed: the report prints the history table (%d)" % rep.returncode)
if rep.returncode == 0:
    got = rc.parse(rc.pages_of(os.path.join(d, "report.prn")), "Test Co", "11/30/26")
    check(len([g for g in got if g[0] == "detail"]) == len(history_after), "mixed: the report lists the history")

# No asset to move, and an empty asset table: nothing moves, the run ends well.
for name, lines in (("nothing due", [asset("A", " 1", "  100 ", "Due later", 50)]), ("empty", [])):
    d = company(name.replace(" ", "_"), lines + [asset("H", " 2", "  900 ", "Old", 0, "old")])
    a, h = rows(d, "ASSETS"), rows(d, "HISTORY")
    r = run(d)
    check(r.returncode == 0 and rows(d, "ASSETS") == a and rows(d, "HISTORY") == h, "%s: nothing moves" % name)

# Left over from a run cut short: assets marked deleted, which are never
# moved (one with its copy in the history table). Nothing else stands for a
# copy: an asset entered twice, and one equal to a record retired in an
# earlier year, each get a copy of their own.
d = company("left_over", [
    asset("A", " 1", "  099 ", "Deleted by hand", 0, "gone", deleted=True),
    asset("A", " 1", "  100 ", "Marked", 0, "marked note", deleted=True),
    asset("H", " 1", "  100 ", "Marked", 0, "marked note"),
    asset("A", " 1", "  101 ", "Twin", 0, "twin note"),
    asset("A", " 1", "  101 ", "Twin", 0, "twin note"),
    asset("A", " 1", "  102 ", "Retired years ago", 0, "old note"),
    asset("H", " 1", "  102 ", "Retired years ago", 0, "old note"),
    asset("A", " 1", "  103 ", "Not yet", 0),
])
r = run(d)
check(r.returncode == 0, "left over: exit %d" % r.returncode)
hist = sorted((k, f["DESCRIPT"], n) for k, f, n in rows(d, "HISTORY"))
check(hist == [((" 1", "  100"), "Marked", "marked note"),
               ((" 1", "  101"), "Twin", "twin note"), ((" 1", "  101"), "Twin", "twin note"),
               ((" 1", "  102"), "Retired years ago", "old note"), ((" 1", "  102"), "Retired years ago", "old note"),
               ((" 1", "  103"), "Not yet", "")],
      "left over: each asset once in the history table: %s" % hist)
check(rows(d, "ASSETS") == [], "left over: the asset table is empty")
check(not os.path.exists(os.path.join(d, "ASSETS.RET")), "left over: no work file stays")


# The work file of a batch that a run cut short: record numbers in the asset
# table, the history count before the batch. Here the first asset's copy was
# appended and the asset not yet marked; the second asset was marked but its
# copy never reached the history table (a power loss keeps writes in any
# order); the third was not reached.
def key_hex(acct, number):
    return (acct + number).encode("latin-1").hex()


def work_file(d, history, moves, end=None):
    lines = ["retire-to-history moves", "history %d" % history] + ["%d %s" % m for m in moves]
    lines.append("end %d" % (len(moves) if end is None else end))
    with open(os.path.join(d, "ASSETS.RET"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))


CUT_SHORT = [
    asset("A", " 1", "  100 ", "Copied", 0, "copied note"),
    asset("A", " 1", "  101 ", "Marked only", 0, "marked note", deleted=True),
    asset("A", " 1", "  102 ", "Not reached", 0, "third note"),
    asset("A", " 1", "  103 ", "Stays", 5),
    asset("H", " 2", "  900 ", "Old", 0, "old history note"),
    asset("H", " 1", "  100 ", "Copied", 0, "copied note"),
]
BATCH = [(1, key_hex(" 1", "  100 ")), (2, key_hex(" 1", "  101 ")), (3, key_hex(" 1", "  102 "))]
d = company("cut_short", CUT_SHORT)
work_file(d, 1, BATCH)
r = run(d)
check(r.returncode == 0, "cut short: exit %d\n%s" % (r.returncode, screen(d)))
hist = sorted((k, f["DESCRIPT"], n) for k, f, n in rows(d, "HISTORY"))
check(hist == [((" 1", "  100"), "Copied", "copied note"), ((" 1", "  101"), "Marked only", "marked note"),
               ((" 1", "  102"), "Not reached", "third note"), ((" 2", "  900"), "Old", "old history note")],
      "cut short: the batch finished, each asset once: %s" % hist)
check([(k, f["DESCRIPT"]) for k, f, _ in rows(d, "ASSETS")] == [((" 1", "  103"), "Stays")],
      "cut short: the asset not due stays")
check(not os.path.exists(os.path.join(d, "ASSETS.RET")), "cut short: the work file is removed")

# A work file that does not fit the tables, or is not whole, is refused with
# a box before anything changes.
for name, history, moves, end, box in [
        ("more copies than moves", 0, BATCH[:1], None, "ASSETS.RET does not match the history table."),
        ("count past the table", 3, BATCH, None, "ASSETS.RET does not match the history table."),
        ("another copy", 1, [(1, key_hex(" 1", "  101 "))] + BATCH[1:], None,
         "ASSETS.RET does not match the history table."),
        ("another asset", 1, [(2, key_hex(" 1", "  100 "))] + BATCH[1:], None,
         "ASSETS.RET does not match the asset table."),
        ("record past the table", 1, BATCH[:1] + [(9, key_hex(" 1", "  101 "))], None,
         "ASSETS.RET does not match the asset table."),
        ("not whole", 1, BATCH, 2, "ASSETS.RET cannot be read.")]:
    d = company("work_file_" + name.replace(" ", "_"), CUT_SHORT)
    work_file(d, history, moves, end)
    before = snapshot(d)
    r = run(d)
    check(r.returncode == 3 and box in screen(d), "work file %s: %r (%d)\n%s" % (name, box, r.returncode, screen(d)))
    check({f: v for f, v in snapshot(d).items() if not f.endswith(".IND")} ==
          {f: v for f, v in before.items() if not f.endswith(".IND")}, "work file %s: nothing changes" % name)


# A memo file cut short: the assets before the damaged note (in key order)
# move with their notes; the one whose note cannot be read whole stops the
# run with a box naming the memo file, and neither it nor any later asset
# moves; every later run stops there the same way.
def live_keys(d, table):
    return sorted((r["ACCOUNT"], r["ASSETNO"]) for r in dbfread.DBF(os.path.join(d, table + ".DBF"), raw=True)
                  for r in [{k: v.decode("latin-1").rstrip() for k, v in r.items() if k in ("ACCOUNT", "ASSETNO")}])


CUT_NOTES = [
    asset("A", " 1", "  100 ", "First", 0, "first note"),
    asset("A", " 1", "  101 ", "No note", 0),
    asset("A", " 1", "  102 ", "Damaged", 0, "the note that is cut " * 40),
    asset("A", " 1", "  103 ", "After", 0),
]
for name, cut in (("in the middle of the note", 100), ("at the note's first block", 0)):
    d = company("cut_memo_" + name.replace(" ", "_").replace("'", ""), CUT_NOTES)
    memo = os.path.join(d, "ASSETS.DBT")
    data = open(memo, "rb").read()
    os.truncate(memo, data.index(b"the note that is cut") + cut)
    for attempt in ("first run", "next run"):
        before = snapshot(d)
        r = run(d)
        what = "memo cut %s, %s" % (name, attempt)
        check(r.returncode == 3 and "The note of asset 1 102 in ASSETS.DBT" in screen(d)
              and "cannot be read whole" in screen(d), "%s: box (%d)\n%s" % (what, r.returncode, screen(d)))
        hist = sorted((k, n) for k, _, n in rows(d, "HISTORY"))
        check(hist == [((" 1", "  100"), "first note"), ((" 1", "  101"), "")], "%s: history %s" % (what, hist))
        check(live_keys(d, "ASSETS") == [(" 1", "  102"), (" 1", "  103")], "%s: %s" % (what, live_keys(d, "ASSETS")))
        if attempt == "next run":
            check({f: v for f, v in snapshot(d).items() if not f.endswith(".IND")} ==
                  {f: v for f, v in before.items() if not f.endswith(".IND")}, "%s: nothing changes" % what)

# Refusals before any asset is touched: a missing or damaged file of either
# table, a company number outside CONFIG.DBF. A missing index may be built
# meanwhile; no table or memo file changes.
def damage(path):
    with open(path, "r+b") as f:
        f.write(b"\xff" * 64)


def cut_index(d, table):
    # A run first (its indexes are built), then the index cut short.
    run(d)
    path = os.path.join(d, table + ".IND")
    os.truncate(path, os.path.getsize(path) // 2)


def garbage_index(path):
    with open(path, "wb") as f:
        f.write(b"\xff" * 2048)


BOX, HALT = 3, None
refusals = [
    ("history memo file missing", lambda d: os.remove(os.path.join(d, "HISTORY.DBT")), "1", BOX,
     "Fixed Assets History Notes File Not Found...Press ESC"),
    ("asset memo file missing", lambda d: os.remove(os.path.join(d, "ASSETS.DBT")), "1", BOX,
     "Fixed Asset Notes File Not Found...Press ESC"),
    ("history table missing", lambda d: os.remove(os.path.join(d, "HISTORY.DBF")), "1", BOX,
     "Fixed Assets History Not Found...Press ESC"),
    ("asset table missing", lambda d: os.remove(os.path.join(d, "ASSETS.DBF")), "1", BOX,
     "Fixed Asset File Not Found...Press ESC"),
    ("history index cut short", lambda d: cut_index(d, "HISTORY"), "1", BOX,
     "History index is corrupt.  Please delete and rerun program...Press Esc"),
    ("asset index cut short", lambda d: cut_index(d, "ASSETS"), "1", BOX,
     "Assets index is corrupt.  Please delete and rerun program...Press Esc"),
    # Other open errors end the program through the error display.
    ("asset index of another kind", lambda d: garbage_index(os.path.join(d, "ASSETS.IND")), "1", 223,
     "Index version mismatch"),
    ("history index of another kind", lambda d: garbage_index(os.path.join(d, "HISTORY.IND")), "1", 223,
     "Index version mismatch"),
    ("asset table damaged", lambda d: damage(os.path.join(d, "ASSETS.DBF")), "1", 210, "Not a dBASE data file"),
    ("company 2 of 1", lambda d: None, "2", BOX, "Please run program from the menu.....Press Esc"),
    ("company 0", lambda d: None, "0", BOX, "Please run program from the menu.....Press Esc"),
    ("no company", lambda d: None, None, BOX, "Please run program from the menu.....Press Esc"),
]
for name, spoil, number, status, box in refusals:
    d = company(name.replace(" ", "_"), MIXED)
    spoil(d)
    before = snapshot(d)
    kept = lambda snap: {f: v for f, v in snap.items() if number != "1" or not f.endswith(".IND")}
    r = run(d, number)  # no key: a box waits until the key script ends
    check(r.returncode == status and box in screen(d), "%s: %r (%d)\n%s" % (name, box, r.returncode, screen(d)))
    if status == BOX:
        r = run(d, number, keys="\x1b")
        check(r.returncode == 0, "%s: Esc ends with 0 (%d)" % (name, r.returncode))
    check(kept(snapshot(d)) == kept(before), "%s: no table or memo file touched" % name)

exit_with_result()
