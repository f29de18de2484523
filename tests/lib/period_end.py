"""Shared checks of the period-end tests: company fixtures, headless runs of
the programs, byte snapshots of a company's directory, and the general journal
as it must be printed, worked out here from the tables (read with dbfread)
without any of the programs' code."""
import os
import shutil
import subprocess

import dbfread
from run_test import BIN, check, failures, program

CALC = program("depreciation-calc")
POST = program("depreciation-posting")
MAKE_COMPANY = os.path.join(BIN, "tools", "make_company")
TODAY = "2026-12-27"


def finish(name):
    if failures:
        print(f"{len(failures)} failure(s)")
        raise SystemExit(1)
    print(name + ": all checks passed")


def make_company(d, assets=None):
    if os.path.exists(d):
        shutil.rmtree(d)
    args = [MAKE_COMPANY, d] + (["--assets", str(assets)] if assets is not None else [])
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def copy_company(src, dst):
    if os.path.exists(dst):
        shutil.rmtree(dst)
    shutil.copytree(src, dst)


def fresh_copy(base, name, date_lst=None):
    """A copy of the company base beside it, with date.lst holding the bytes
    given (none when None)."""
    d = os.path.join(os.path.dirname(base), name)
    copy_company(base, d)
    if date_lst is not None:
        with open(os.path.join(d, "date.lst"), "wb") as f:
            f.write(date_lst)
    return d


def run(prog, d, args, keys="", env=None, timeout=120):
    """Runs a program headless in the company directory d: (status, screen)."""
    rc, screen, _ = run_with_errors(prog, d, args, keys, env, timeout)
    return rc, screen


def run_with_errors(prog, d, args, keys="", env=None, timeout=120):
    """run, with the program's standard error too: (status, screen, errors)."""
    dump = os.path.join(d, "..", os.path.basename(d) + ".screen")
    e = dict(os.environ)
    e.update({"DEPR_HEADLESS": "1", "DEPR_KEYS": keys, "DEPR_TODAY": TODAY, "DEPR_SCREEN_DUMP": dump,
              "LPT1": os.path.join(d, "..", os.path.basename(d) + ".journal")})
    e.pop("DEPR_KEYS_FILE", None)
    if env:
        e.update(env)
    p = subprocess.run([prog] + list(args), cwd=d, env=e, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=timeout)
    screen = open(dump, encoding="utf-8").read() if os.path.exists(dump) else ""
    if os.path.exists(dump):
        os.remove(dump)
    return p.returncode, screen, p.stderr.decode("utf-8", "replace")


def journal_path(d):
    return os.path.join(d, "..", os.path.basename(d) + ".journal")


def snapshot(d):
    """Every file of the directory with its bytes."""
    out = {}
    for name in sorted(os.listdir(d)):
        path = os.path.join(d, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


def same_files(before, after, what):
    if before == after:
        return True
    changed = sorted(n for n in set(before) | set(after) if before.get(n) != after.get(n))
    return check(False, f"{what}: files changed: {', '.join(changed)}")


def table(d, name):
    return list(dbfread.DBF(os.path.join(d, name), load=True))


def config(d, company=1):
    return table(d, "CONFIG.DBF")[company - 1]


def posted_right(before, after, what):
    """The assets after a posting (dbfread records) are those before it with
    each calculated amount moved once into the posted fields."""
    after = {(a["ACCOUNT"], a["ASSETNO"]): a for a in after}
    if not check(len(after) == len(before), f"{what}: {len(after)} assets, {len(before)} before"):
        return False
    for a0 in before:
        a = after.get((a0["ACCOUNT"], a0["ASSETNO"]))
        ok = (a is not None and abs(a["BOOKVALUE"] - (a0["BOOKVALUE"] - a0["CURDEPR"])) < 0.005
              and abs(a["YTDDEPR"] - (a0["YTDDEPR"] + a0["CURDEPR"])) < 0.005
              and a["CURDEPR"] == 0 and a["CURDATE"] is None
              and (a["LASTDEPR"] == a0["CURDATE"] and a["PERIODSLFT"] == a0["PERIODSLFT"] - 1
                   if a0["CURDATE"] else a["LASTDEPR"] == a0["LASTDEPR"] and a["PERIODSLFT"] == a0["PERIODSLFT"]))
        if not check(ok, f"{what}: asset {a0['ACCOUNT']}/{a0['ASSETNO']} posted: {a0} -> {a}"):
            return False
    return True


def key_order(assets):
    """The assets in the order of their index key: the account upper-cased,
    then the asset number as stored (dbfread drops trailing blanks)."""
    return sorted(assets, key=lambda r: (r["ACCOUNT"].upper().ljust(2), r["ASSETNO"].ljust(6)))


def money(x):
    """Two decimals, halves away from zero; thousands commas when the digits
    before the point number 4 to 9."""
    from decimal import Decimal, ROUND_HALF_UP
    v = Decimal(repr(x)).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)
    if v == 0:
        v = Decimal("0.00")
    neg = v < 0
    whole, frac = f"{abs(v):.2f}".split(".")
    if 4 <= len(whole) <= 9:
        whole = f"{int(whole):,}"
    return ("-" if neg else "") + whole + "." + frac


def centred(text, width=80):
    """Centred in width, the odd blank on the right (trailing blanks cut)."""
    return " " * ((width - len(text)) // 2) + text


def expected_journal(assets, master, posting_date):
    """The journal pages (lists of 66 lines, trailing blanks cut) for posting
    the given amounts: assets are (ACCOUNT, amount) pairs in key order."""
    accounts = {r["ACCOUNT"].upper().ljust(2): r for r in master}
    groups = []  # (account code as stored, sum)
    for code, amount in assets:
        if groups and groups[-1][0] == code:
            groups[-1][1] += amount
        else:
            groups.append([code, amount])
    pages = []
    page = None
    line = 60
    debit = credit = 0.0

    def put(col, row, text):
        r = page[row - 1]
        r.extend(" " * max(0, col - 1 + len(text) - len(r)))
        r[col - 1:col - 1 + len(text)] = list(text)
        del r[80:]

    def new_page():
        nonlocal page
        page = [[] for _ in range(66)]
        pages.append(page)

    for code, total in groups:
        m = accounts.get(code.upper().ljust(2))
        desc = m["DESCRIPT"] if m else ""
        method = m["METHOD"] if m else ""
        if total == 0 and method != "0":
            continue
        if line > 55:
            new_page()
            line = 5
            put(1, 2, centred("General Journal Entries From Fixed Assets"))
            put(1, 3, centred(posting_date.strip()))
            put(1, 4, "=" * 80)
        debit += total
        credit += -total
        put(5, line, "Depreciation Expense, " + desc)
        put(50, line, money(total).rjust(13))
        put(10, line + 1, "Accumulated Depreciation, " + desc)
        put(65, line + 1, money(-total).rjust(13))
        line += 3
    if page is None:
        new_page()
    line += 1
    put(50, line + 1, money(debit).rjust(13))
    put(65, line + 1, money(credit).rjust(13))
    return [["".join(r).rstrip() for r in p] for p in pages], debit, credit


def journal_pages(data):
    """The printed journal split into pages of 66 CR LF lines."""
    text = data.decode("cp437")
    check(text.endswith("\r\n") or text == "", "the journal ends with CR LF")
    lines = text.split("\r\n")[:-1] if text else []
    check(len(lines) % 66 == 0, f"the journal holds whole pages of 66 lines ({len(lines)} lines)")
    check(all("\n" not in l and "\r" not in l for l in lines), "every journal line ends with CR LF")
    check(all(len(l) <= 80 for l in lines), "no journal line is wider than 80 columns")
    return [lines[i:i + 66] for i in range(0, len(lines), 66)]


def compare_journal(got_pages, want_pages, what):
    if not check(len(got_pages) == len(want_pages), f"{what}: {len(got_pages)} pages, expected {len(want_pages)}"):
        return False
    ok = True
    for p, (got, want) in enumerate(zip(got_pages, want_pages), 1):
        for row, (g, w) in enumerate(zip(got, want), 1):
            if g != w:
                ok = check(False, f"{what}: page {p} row {row} is {g!r}, expected {w!r}")
                break
    return ok
