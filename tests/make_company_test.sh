#!/usr/bin/env bash
# The sample company: make_company writes CONFIG.DBF with two companies and,
# for each, an account master with every method and periods-per-year value,
# an asset table with its empty memo file and an empty history table, all in
# the shared record layouts, and the report's SELECTION.SQZ; an independent
# reader (dbfread) reads the tables.
set -euo pipefail

source "$(dirname "$0")/lib/run_test.sh"
run_test_setup tools/make_company
tool="$DEPR_BINARY_DIR/tools/make_company"

"$tool" "$work/co" > /dev/null
"$tool" "$work/big" --assets 250 > /dev/null
if "$tool" "$work/bad" --assets x 2> /dev/null; then echo "FAIL: --assets x accepted"; exit 1; fi

/usr/bin/python3 - "$work" <<'PY'
import os, sys, dbfread
work = sys.argv[1]
def table(d, name):
    return dbfread.DBF(os.path.join(work, d, name), load=True)
def layout(t):
    return [(f.name, f.type, f.length, f.decimal_count) for f in t.fields]
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

config = table("co", "CONFIG.DBF")
check(layout(config) == [("COMPANY", "C", 40, 0), ("MASTERFILE", "C", 8, 0), ("ASSETFILE", "C", 8, 0),
                         ("HISTFILE", "C", 8, 0), ("FISCALEND", "D", 8, 0), ("SPARE", "C", 8, 0)], "config layout")
check(len(config.records) == 2, "two companies")
for company in config.records:
    master = table("co", company["MASTERFILE"] + ".DBF")
    check([f[1] for f in layout(master)] == list("CCCNNNC"), "master layout")
    pairs = {(r["METHOD"], r["PERIODS"]) for r in master.records}
    check({m for m, _ in pairs} == set("01234"), "every method")
    check({p for _, p in pairs} == {1, 2, 4, 12}, "every periods-per-year value")
    assets = table("co", company["ASSETFILE"] + ".DBF")
    check(len(layout(assets)) == 20 and layout(assets)[15] == ("NOTES", "M", 10, 0), "asset layout")
    check(all(r["NOTES"] is None for r in assets.records), "notes empty")
    check(all(r["BOOKVALUE"] == r["PRICE"] for r in assets.records), "book value is the cost")
    accounts = {r["ACCOUNT"] for r in master.records}
    check(all(r["ACCOUNT"] in accounts for r in assets.records), "assets use known accounts")
    check(os.path.getsize(os.path.join(work, "co", company["ASSETFILE"] + ".DBT")) == 513, "empty memo file")
    history = table("co", company["HISTFILE"] + ".DBF")
    check(len(history.records) == 0 and layout(history) == layout(assets), "empty history table")
check(len(table("co", "ASSETS.DBF").records) == 36, "36 assets by default")
check(len(table("big", "ASSETS.DBF").records) == 250, "--assets 250")
sqz = os.path.join(work, "co", "SELECTION.SQZ")
built = os.path.join(os.environ["DEPR_BINARY_DIR"], "tools", "screens", "SELECTION.SQZ")
check(os.path.isfile(sqz) and open(sqz, "rb").read() == open(built, "rb").read(), "SELECTION.SQZ as the build wrote it")
check(open(sqz, "rb").read(2) == b"S\x04", "SELECTION.SQZ is a type-4 screen image")
if failures:
    print("FAIL: " + ", ".join(failures))
    sys.exit(1)
PY
