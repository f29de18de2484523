"""Reading a depreciation report printout back, and the totals it must show
computed straight from the tables (dbfread), for the end-to-end tests."""
import os
import subprocess

import dbfread

PAGE_LINES = 66
WIDTH = 132


def pages_of(path):
    data = open(path, "rb").read().decode("cp437")
    assert data.endswith("\r\n") or data == "", "every row ends with CR LF"
    rows = data.split("\r\n")[:-1] if data else []
    assert len(rows) % PAGE_LINES == 0, "whole pages of 66 rows (%d rows)" % len(rows)
    return [rows[i:i + PAGE_LINES] for i in range(0, len(rows), PAGE_LINES)]


def heading_rows(company, as_of):
    def at(parts):
        row = [" "] * WIDTH
        for col, text in parts:
            row[col - 1:col - 1 + len(text)] = list(text)
        return "".join(row).rstrip()

    def centred(text):
        pad = WIDTH - len(text)
        return (" " * (pad // 2) + text + " " * (pad - pad // 2)).rstrip()

    return [
        centred("Depreciation Report for " + company),
        centred(as_of),
        "",
        "=" * WIDTH,
        at([(1, "------------Asset Account------------"), (112, "*=Not Posted")]),
        at([(5, "Asset #"), (22, "Description"), (51, "Purchase"), (63, "Book Value"), (79, "YTD Depr"),
            (92, "To Date Depr"), (107, "*Current"), (120, "*Current")]),
        at([(52, "Price"), (109, "Depr"), (122, "Date")]),
        "=" * WIDTH,
        "",
    ]


def money(text):
    text = text.strip()
    return None if text == "" else round(float(text.replace(",", "")), 2)


def parse(pages, company, as_of):
    """The report's lines in order: ('heading', account, description),
    ('detail', fields), ('total', label, amounts) for a group or an account,
    ('grand', amounts); each with its (page, row) last."""
    out = []
    for p, page in enumerate(pages):
        body_from = 0
        if any(page[:9]):
            assert page[:9] == heading_rows(company, as_of), "heading of page %d:\n%s" % (p + 1, "\n".join(page[:9]))
            body_from = 9
        for r in range(body_from, PAGE_LINES):
            line = page[r]
            if not line:
                continue
            assert len(line) <= WIDTH, "row within 132 columns"
            line = line.ljust(WIDTH)
            where = (p + 1, r + 1)
            if line[64:].strip() == "" and line[63] == "-" and line[2:4] == "  ":
                out.append(("heading", line[0:2], line[4:64], where))
                continue
            amounts = [money(line[48:61]), money(line[62:75]), money(line[76:89]), money(line[90:103]),
                       money(line[104:116])]
            label = line[19:48].rstrip()
            if line[:19].strip() == "" and label == "":
                out.append(("grand", amounts, where))
            elif line[:19].strip() == "":
                out.append(("total", label, amounts, where))
            else:
                out.append(("detail", {"number": line[4:10], "description": line[12:42].rstrip(),
                                       "amounts": amounts, "date": line[117:125].rstrip()}, where))
    return out


def records(path):
    """Live records of a table in key order: account upper-cased, number as
    stored (6 characters)."""
    rows = []
    for r in dbfread.DBF(path, char_decode_errors="replace"):
        r = dict(r)
        r["ACCOUNT"] = (r["ACCOUNT"] or "").ljust(2)
        r["ASSETNO"] = (r["ASSETNO"] or "").ljust(6)
        rows.append(r)
    rows.sort(key=lambda r: (r["ACCOUNT"].upper(), r["ASSETNO"]))
    return rows


def expected(rows, masters):
    """The lines the report must print for these records, with totals summed
    here from the table's values."""
    out = []
    cur_account = None
    group_key, group_rows = None, []
    acct_tot = [0.0] * 5
    grand = [0.0] * 5

    def printed(r):
        price, book = r["PRICE"] or 0.0, r["BOOKVALUE"] or 0.0
        ytd, cur = r["YTDDEPR"] or 0.0, r["CURDEPR"] or 0.0
        to_date = price - (r["RESIDUAL"] or 0.0) - book
        return [price, book, ytd if ytd != 0 else None, to_date if to_date > 0 else None, cur if cur != 0 else None]

    def add(tot, amounts):
        for i, a in enumerate(amounts):
            tot[i] += a or 0.0

    def close_group():
        if len(group_rows) >= 2:
            tot = [0.0] * 5
            for g in group_rows:
                add(tot, printed(g))
            out.append(("group", group_key, [round(x, 2) for x in tot]))

    for r in rows:
        key = r["ACCOUNT"] + r["ASSETNO"][:5]
        if key != group_key:
            close_group()
            group_key, group_rows = key, []
        if r["ACCOUNT"] != cur_account:
            if cur_account is not None:
                out.append(("account", masters.get(cur_account.upper(), ""), [round(x, 2) for x in acct_tot]))
                add(grand, acct_tot)
            cur_account = r["ACCOUNT"]
            out.append(("heading", cur_account, masters.get(cur_account.upper(), "")))
            acct_tot = [0.0] * 5
        group_rows.append(r)
        p = printed(r)
        add(acct_tot, p)
        out.append(("detail", r, [None if a is None else round(a, 2) for a in p]))
    close_group()
    if cur_account is not None:
        out.append(("account", masters.get(cur_account.upper(), ""), [round(x, 2) for x in acct_tot]))
        add(grand, acct_tot)
    out.append(("grand", [round(x, 2) for x in grand]))
    return out


def compare(got, want):
    """Differences between the parsed report and the expected lines."""
    problems = []
    if len(got) != len(want):
        problems.append("%d lines printed, %d expected:\n%s" % (len(got), len(want),
                        "\n".join(str(g[:-1]) for g in got)))
    for g, w in zip(got, want):
        kind = g[0]
        if kind == "total" and w[0] in ("group", "account"):
            kind = w[0]
        if kind != w[0]:
            problems.append("%s at %s, %s expected" % (kind, g[-1], w[0]))
            break
        if kind == "detail":
            d, r = g[1], w[1]
            if d["number"] != r["ASSETNO"] or d["description"] != (r["DESCRIPT"] or "").rstrip()[:30]:
                problems.append("detail %s at %s: %r" % (r["ASSETNO"], g[-1], d))
            if d["amounts"] != w[2]:
                problems.append("detail %s amounts %s, expected %s" % (r["ASSETNO"], d["amounts"], w[2]))
            want_date = (r["CURDATE"].strftime("%m/%d/%y") if r["CURDATE"] else "") if w[2][4] is not None else ""
            if d["date"] != want_date:
                problems.append("detail %s date %r, expected %r" % (r["ASSETNO"], d["date"], want_date))
        elif kind == "heading":
            desc = w[2].rstrip()
            if g[1] != w[1] or g[2] != desc + "-" * (60 - len(desc)):
                problems.append("account heading %r %r, expected %r %r" % (g[1], g[2], w[1], desc))
        elif kind in ("group", "account"):
            # The label stands at column 20; the purchase price from column
            # 49 covers what of it runs further.
            label = (w[1] + " total: " if kind == "group" else w[1] + " Total")[:29].rstrip()
            if g[1] != label:
                problems.append("%s label %r, expected %r" % (kind, g[1], label))
            if g[2] != w[2]:
                problems.append("%s %r totals %s, expected %s" % (kind, label, g[2], w[2]))
        elif kind == "grand":
            if g[1] != w[1]:
                problems.append("grand totals %s, expected %s" % (g[1], w[1]))
    return problems


def masters_of(path):
    return {(r["ACCOUNT"] or "").ljust(2).upper(): (r["DESCRIPT"] or "").rstrip() for r in dbfread.DBF(path)}


def run(binary, cwd, keys, company="1", today="2026-12-31", env_extra=None, timeout=120):
    env = dict(os.environ)
    env.update({"DEPR_HEADLESS": "1", "DEPR_KEYS": keys, "DEPR_TODAY": today,
                "DEPR_SCREEN_DUMP": os.path.join(cwd, "screen.txt"), "LPT1": os.path.join(cwd, "report.prn")})
    if env_extra:
        env.update(env_extra)
    args = [binary] + ([company] if company is not None else [])
    return subprocess.run(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=timeout)
