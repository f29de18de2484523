#!/usr/bin/env bash
# The period-end cycle in a real terminal (tmux, 80x25), as a bookkeeper runs
# it: the README's sample-company command makes the sample company, runs the
# calculation (the period typed, three questions answered), the posting and
# the history browser (left with F3), and says where the journal went; the journal is checked line by line
# against the tables read back with dbfread, its totals against the amounts
# posted. A second posting posts nothing. Then the bad starts: no company
# number, "9", "2x", CONFIG.DBF missing, the asset table missing (with and
# without the existence test), a stale index, date.lst read-only or missing:
# each shows its box or message, ends with its status and leaves every file
# of the company as it was.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup ../programs/depreciation-calc period-end
calc="$DEPR_BINARY_DIR/programs/depreciation-calc"
post="$DEPR_BINARY_DIR/programs/depreciation-posting"
if [ ! -x "$post" ]; then echo "FAIL: $post not built"; exit 1; fi
lib="$(cd "$(dirname "$0")/lib" && pwd)"
src="${DEPR_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
run_env="env -u LPT1 -u DEPR_HEADLESS -u DEPR_KEYS -u DEPR_KEYS_FILE DEPR_TODAY=2026-12-27"

send() { T send-keys -t "main:$case" -l "$1"; }
wait_status() {  # file: the status the pane wrote, or "none"
  if wait_for_file "$1"; then cat "$1"; else echo none; fi
}

# --- The README's main job: the calculation, the posting, the report (at the
# fiscal-year end, so it rolls the year over) and the retirement.
case=cycle
T new-window -d -t main -n cycle \
  "cd '$work' && $run_env DEPR_BINARY_DIR='$DEPR_BINARY_DIR' bash '$src/scripts/sample-company' '$work/sample'; echo \$? > '$work/cycle.status'; sleep 600"
step() {  # text to wait for, keys to type
  if wait_for_screen "$1"; then send "$2"; else fail "the screen never showed '$1'"; fi
}
step "Enter Period Ending Date for Depreciation MM/DD/YY" "123126"
step "Are You sure this is the correct date? Y/N" "y"
step "Has Depreciation been Posted from last period?" "y"
step "Are You Sure??!!!????" "y"
# The report at the fiscal-year end: the current file, all assets; it rolls
# the year over. What LPT1.PRN holds when it starts is the journal.
if wait_for_screen "Do you want the current file or the history file? C/H"; then
  journal_size=$(stat -c %s "$work/sample/LPT1.PRN")
  send $'c\r'
else
  fail "the report never asked for its file"
  journal_size=0
fi
step 'Enter "As of"  Date:' "123126 "
step "Do you want a range of assets or all assets? (R/A)" $'a\r'
# The cycle ends in the history browser: the sample's history is empty, so
# PgDn shows nothing; F3 ends it.
if wait_for_screen "Fixed Asset History"; then
  T send-keys -t main:cycle NPage
  sleep 0.3
  T send-keys -t main:cycle F3
else
  fail "the cycle did not end in the history browser"
fi
wait_for_screen "the general journal went to LPT1:" || fail "no word of where the journal went"
T capture-pane -p -t main:cycle | grep -qF "  $work/sample/LPT1.PRN" || fail "the journal's file is not named"
[ "$(wait_status "$work/cycle.status")" = 0 ] || fail "the sample run did not end with status 0"
[ "$(cat "$work/sample/date.lst" 2>/dev/null)" = $'12/31/26\r' ] || fail "date.lst does not hold 12/31/26"

PYTHONPATH="$lib" /usr/bin/python3 - "$work/sample" "$journal_size" <<'PY' || fail "the journal, the report or the posted tables are wrong"
import sys
import report_check
from period_end import *
d, journal_size = sys.argv[1], int(sys.argv[2])
# The sample company starts with nothing posted: each asset's depreciation
# of the year is what this posting posted, its book value the cost less it.
# The report at the fiscal-year end then moved it into last year's.
assets = key_order(table(d, "ASSETS.DBF"))
master = table(d, "MASTER.DBF")
check(all(a["YTDDEPR"] == 0 for a in assets), "the report rolled the year over")
for a in assets:
    a["YTDDEPR"] = a["LASTYRDEPR"]
check(all(abs(a["BOOKVALUE"] - (a["PRICE"] - a["YTDDEPR"])) < 0.005 for a in assets), "book values are cost less posted")
check(any(a["YTDDEPR"] > 0 for a in assets), "something was posted")
check(all(a["CURDEPR"] == 0 and a["CURDATE"] is None for a in assets), "nothing is left unposted")
# The report after the journal: every asset with its year's depreciation as
# it was before the roll-over, and the totals summed from the tables.
printed = open(os.path.join(d, "LPT1.PRN"), "rb").read()
rows = report_check.records(os.path.join(d, "ASSETS.DBF"))
for r in rows:
    r["YTDDEPR"] = r["LASTYRDEPR"]
with open(os.path.join(d, "report.prn"), "wb") as f:
    f.write(printed[journal_size:])
lines = report_check.parse(report_check.pages_of(os.path.join(d, "report.prn")), "Sample Manufacturing Co.", "12/31/26")
os.remove(os.path.join(d, "report.prn"))
for problem in report_check.compare(lines, report_check.expected(rows, report_check.masters_of(os.path.join(d, "MASTER.DBF")))):
    check(False, "report: " + problem)
want, debit, credit = expected_journal([(a["ACCOUNT"], a["YTDDEPR"]) for a in assets], master, "12/31/26")
got = journal_pages(printed[:journal_size])
compare_journal(got, want, "journal")
posted = sum(a["YTDDEPR"] for a in assets)
totals = [l for l in got[-1] if l.strip() and "Depreciation" not in l and "=" not in l and "Journal" not in l
          and "12/31/26" not in l]
check(totals == [" " * 49 + money(posted).rjust(13) + " " * 2 + money(-posted).rjust(13)],
      f"the totals line {totals} shows the {posted:.2f} posted")
# A second independent reader sees the same posted tables (the year's
# depreciation rolled over into last year's).
import dbf
t = dbf.Table(os.path.join(d, "ASSETS.DBF"))
t.open(dbf.READ_ONLY)
other = sorted(((r.account.rstrip(), r.assetno.rstrip(), round(float(r.bookvalue), 2), round(float(r.lastyrdepr), 2),
                 r.periodslft) for r in t))
t.close()
check(other == sorted((a["ACCOUNT"], a["ASSETNO"], round(a["BOOKVALUE"], 2), round(a["YTDDEPR"], 2), a["PERIODSLFT"])
                      for a in assets), "python3-dbf reads the posted asset table as dbfread does")
finish("journal")
PY

# --- A second posting posts nothing.
case=again
cp -a "$work/sample" "$work/again.before"
printed=$(stat -c %s "$work/sample/LPT1.PRN")
T new-window -d -t main -n again "cd '$work/sample' && $run_env '$post' 1; echo \$? > '$work/again.status'; sleep 600"
[ "$(wait_status "$work/again.status")" = 0 ] || fail "the second posting did not end with status 0"
diff -r -x LPT1.PRN "$work/again.before" "$work/sample" > /dev/null || fail "the second posting changed the tables"
PYTHONPATH="$lib" /usr/bin/python3 - "$work/sample" "$printed" <<'PY' || fail "the second journal is wrong"
import sys
from period_end import *
d, skip = sys.argv[1], int(sys.argv[2])
assets = key_order(table(d, "ASSETS.DBF"))
want, debit, _ = expected_journal([(a["ACCOUNT"], 0.0) for a in assets], table(d, "MASTER.DBF"), "12/31/26")
got = journal_pages(open(os.path.join(d, "LPT1.PRN"), "rb").read()[skip:])
compare_journal(got, want, "second journal")
finish("second journal")
PY

# --- Bad starts.
# A stale index: one built for a table of another record count (one record
# behind is an append cut short, which the open finishes).
"$DEPR_BINARY_DIR/tools/make_company" "$work/other" --assets 30 > /dev/null
(cd "$work/other" && DEPR_HEADLESS=1 DEPR_KEYS='123126yn' "$calc" 1 < /dev/null > /dev/null 2>&1) || true
[ -f "$work/other/ASSETS.IND" ] || fail "no index built for the stale-index case"

bad_start() {  # name program argument setup text keys status
  local name="$1" prog="$2" arg="$3" setup="$4" text="$5" keys="$6" want="$7" d got
  case="$name"
  d="$work/$name"
  cp -a "$work/sample" "$d"
  rm -f "$d/LPT1.PRN"
  (cd "$d" && eval "$setup")
  cp -a "$d" "$d.before"
  T new-window -d -t main -n "$name" "cd '$d' && $run_env '$prog' $arg; echo \$? > '$work/$name.status'; sleep 600"
  if wait_for_screen "$text"; then
    [ -n "$keys" ] && T send-keys -t "main:$name" "$keys"
  else
    fail "the screen never showed '$text'"
    T capture-pane -p -t "main:$name" | sed 's/^/    /' | head -25
  fi
  got=$(wait_status "$work/$name.status")
  [ "$got" = "$want" ] || fail "status $got, expected $want"
  diff -r "$d.before" "$d" > /dev/null || fail "files changed: $(diff -rq "$d.before" "$d" | tr '\n' ' ')"
}

menu="Please run program from the menu.....Press Esc"
bad_start no-argument "$calc" "" ":" "$menu" Escape 0
bad_start company-9 "$calc" 9 ":" "$menu" Escape 0
bad_start company-2x "$calc" 2x ":" "$menu" Escape 0
bad_start posting-no-argument "$post" "" ":" "$menu" Escape 0
bad_start no-config "$calc" 1 "rm CONFIG.DBF" "CONFIG File Not Found...Press ESC" Escape 0
bad_start no-assets "$calc" 1 "rm ASSETS.DBF" "Fixed Asset File Not Found...Press ESC" Escape 0
bad_start posting-no-assets "$post" 1 "rm ASSETS.DBF" "Failure to open" "" 2
bad_start stale-index "$calc" 1 "cp '$work/other/ASSETS.IND' ASSETS.IND" "Record count mismatch" "" 222
bad_start date-lst-read-only "$calc" 1 "chmod a-w date.lst" "date.lst cannot be replaced" "" 5
bad_start posting-no-date-lst "$post" 1 "rm date.lst" "date.lst cannot be read" "" 2

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "the period-end cycle and its bad starts behave in the terminal"
