#!/usr/bin/env bash
# The calculation on a company whose asset index is damaged within valid
# values (a link byte zeroed, a link set to another node, the record numbers
# of two nodes swapped): it ends with 222 on the error display, and no asset
# is written through the damage (a record whose key is not its node's is
# never calculated); what it wrote before the stop is what a whole run writes.
# A damaged table is shown as one.
set -euo pipefail
source "$(dirname "$0")/lib/run_test.sh"
run_test_setup programs/depreciation-calc tools/make_company

/usr/bin/python3 - "$work" <<'PY'
import os, struct, sys
from period_end import *

work = sys.argv[1]
base = os.path.join(work, "base")
make_company(base)
rc, _ = run(CALC, base, ["1"], "123126yyn")  # builds the indexes, writes nothing
check(rc == 0 and os.path.exists(os.path.join(base, "ASSETS.IND")), "a first run builds the indexes")
original = table(base, "ASSETS.DBF")

whole = fresh_copy(base, "whole")
rc, _ = run(CALC, whole, ["1"], "123126yyy")
check(rc == 0, f"an undamaged run ends well (status {rc})")
calculated = table(whole, "ASSETS.DBF")
check(calculated != original, "an undamaged run calculates")

NODE = 29  # key of 8 + 21
good = open(os.path.join(base, "ASSETS.IND"), "rb").read()
nodes = len(good) // NODE - 1
check(nodes == len(original), "one node per asset")
def field(b, n, off):
    return struct.unpack_from("<i", b, n * NODE + off)[0]
def put(b, n, off, v):
    struct.pack_into("<i", b, n * NODE + off, v)
REC, RIGHT, LEFT = 0, 8, 12
leaf = next(n for n in range(2, nodes + 1) if field(good, n, LEFT) == 0 and field(good, n, RIGHT) == 0)

def zero_link_byte(b):
    b[1 * NODE + RIGHT] = 0  # the root's right link: half the tree out of reach
def link_to_other_node(b):
    put(b, leaf, LEFT, field(good, 1, LEFT))  # a leaf's left link to a node already reached
def swap_records(b):
    a, c = field(b, 1, REC), field(b, leaf, REC)
    put(b, 1, REC, c)
    put(b, leaf, REC, a)
    return (a, c)

for name, damage in [("link byte zeroed", zero_link_byte), ("link to another node", link_to_other_node),
                     ("record numbers swapped", swap_records)]:
    d = fresh_copy(base, name.replace(" ", "-"))
    b = bytearray(good)
    swapped = damage(b) or ()
    with open(os.path.join(d, "ASSETS.IND"), "wb") as f:
        f.write(b)
    rc, screen = run(CALC, d, ["1"], "123126yyy")
    check(rc == 222, f"{name}: status {rc}, expected 222")
    check("Error # 222 (Corrupted index file)" in screen, f"{name}: the error display names the index")
    after = table(d, "ASSETS.DBF")
    for i, (was, now, right) in enumerate(zip(original, after, calculated), 1):
        check(now == was or now == right, f"{name}: asset {i} written wrong")
        if i in swapped:
            check(now == was, f"{name}: asset {i}, reached through a swapped node, was written")
    if not swapped:
        check(after == original, f"{name}: assets written before the index was refused")
# A damaged table (a record without its deletion mark) is no damaged index on
# the error display; its path is shown as it is spelt on disk.
d = fresh_copy(base, "damaged-table")
path = os.path.join(d, "ASSETS.DBF")
raw = bytearray(open(path, "rb").read())
header_len, record_len = struct.unpack_from("<HH", raw, 8)
raw[header_len + 5 * record_len] = ord("X")
open(path, "wb").write(raw)
rc, screen = run(CALC, d, ["1"], "123126yyy")
check(rc == 222, f"damaged table: status {rc}, expected 222")
check("Error # 222 (Corrupted database file)" in screen and "Corrupted index file" not in screen,
      "damaged table: the error display names the table: " + screen[:400])
check(os.path.join(d, "ASSETS.DBF") in screen.replace("\n", ""), "damaged table: the path as it is")
finish("damaged indexes")
PY
