#!/usr/bin/env bash
# Two programs on one company at once. Each program is started in a terminal
# (tmux) and left waiting at a prompt with its tables open; meanwhile each
# other program is run headless on the same company. Only a table a program
# writes in its run is locked: the calculation, the posting and a year-end
# report hold the asset table, the retirement the asset and history tables,
# the browser and a report before the year end hold nothing. A second writer
# of a held table is refused with 32 naming that table; everyone else runs to
# their first prompt. The browser also starts while another program holds its
# chgdasst copy (a line says the copy was not made, and it browses), and a
# company whose files and directory are read-only can be browsed and
# reported on.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup ../programs/depreciation-calc readers
bin="$DEPR_BINARY_DIR"
calc="$bin/programs/depreciation-calc"
post="$bin/programs/depreciation-posting"
report="$bin/programs/depreciation-report"
retire="$bin/programs/retire-to-history"
browser="$bin/browser/history-browser"
for p in "$post" "$report" "$retire" "$browser" "$bin/tools/make_company"; do
  if [ ! -x "$p" ]; then echo "FAIL: $p not built"; exit 1; fi
done
run_env="env -u DEPR_HEADLESS -u DEPR_KEYS -u DEPR_KEYS_FILE DEPR_TODAY=2026-12-27"
# The sample's fiscal year ends 12/31/26: a report as of that date rolls over.
YE=$'c\r123126 '

# A company with retired assets and every index built (a program that finds
# an index missing builds it before anything else).
"$bin/tools/make_company" "$work/base" --history 20 > /dev/null
# The period is calculated, so that the posting has something to post.
(cd "$work/base" && DEPR_HEADLESS=1 DEPR_KEYS=123126yyy "$calc" 1 > /dev/null 2>&1) || { echo "FAIL: calc"; exit 1; }
(cd "$work/base" && DEPR_HEADLESS=1 DEPR_KEYS= "$browser" 1 > /dev/null 2>&1 || true)
(cd "$work/base" && DEPR_HEADLESS=1 DEPR_KEYS=$'h\r' "$report" 1 > /dev/null 2>&1 || true)
for t in ASSETS MASTER HISTORY; do
  [ -f "$work/base/$t.IND" ] || { echo "FAIL: the fixture has no $t.IND"; exit 1; }
done

# hold NAME PROGRAM [VAR=VALUE...]: a fresh copy of the company in
# $work/NAME, the program started there in window NAME; then step SCREEN KEYS
# waits for the screen to show SCREEN and types KEYS.
hold() {
  local name="$1" prog="$2"
  shift 2
  case="$name"
  cp -r "$work/base" "$work/$name"
  T new-window -d -t main -n "$name" "cd '$work/$name' && $run_env $* '$prog' 1; sleep 600"
}
step() {
  if wait_for_screen "$1"; then [ -z "$2" ] || T send-keys -t "main:$case" -l "$2"
  else fail "$case never showed '$1'"; fi
}

# other PROGRAM KEYS [VAR=VALUE...]: the program run headless in the held
# company; sets $status and $screen (its last screen as text).
other() {
  local prog="$1" keys="$2"
  shift 2
  local dump="$work/$case.dump"
  rm -f "$dump"
  status=0
  (cd "$work/$case" && env "$@" DEPR_HEADLESS=1 DEPR_KEYS="$keys" DEPR_SCREEN_DUMP="$dump" DEPR_TODAY=2026-12-27 \
    "$prog" 1 > /dev/null 2>&1) || status=$?
  screen=$(cat "$dump" 2>/dev/null || true)
}

# runs WHAT PROGRAM KEYS PROMPT [VAR=VALUE...]: the program gets past its
# tables to the prompt (and ends there, its key script used up).
runs() {
  local what="$1" prog="$2" keys="$3" prompt="$4"
  shift 4
  other "$prog" "$keys" "$@"
  if [ "$status" = 32 ] || ! grep -qF -- "$prompt" <<< "$screen"; then
    fail "$what: not at '$prompt' (status $status): $(head -c 300 <<< "$screen")"
  fi
}

# refused WHAT PROGRAM KEYS TABLE: the program halts with 32, naming TABLE as
# being written by another program.
refused() {
  local what="$1" prog="$2" keys="$3" table="$4"
  other "$prog" "$keys"
  [ "$status" = 32 ] || fail "$what: status $status, not 32"
  # The display wraps the message at 80 columns, inside words too.
  tr -d ' \n' <<< "$screen" | grep -qF "$work/$case/$table:anotherprogramiswritingtoit" \
    || fail "$what: the message does not name $table: $(head -c 300 <<< "$screen")"
}

CALC_PROMPT="Enter Period Ending Date for Depreciation MM/DD/YY"
NOT_READY="Printer Not Ready"
ASOF='Enter "As of"  Date:'
CHOICE="Do you want the current file or the history file? C/H"
RANGE="Do you want a range of assets or all assets? (R/A)"
BROWSE="Fixed Asset History"
NOWHERE="LPT1=/nonexistent-printer-dir/out.prn"

# The readers: neither holds a lock, so everyone runs beside them.
for holder in browser report; do
  if [ "$holder" = browser ]; then
    hold browser "$browser"
    step "$BROWSE" ""
  else
    hold report "$report"
    step "$CHOICE" $'c\r'
    step "$ASOF" ""
  fi
  runs "calc beside the $holder" "$calc" "" "$CALC_PROMPT"
  runs "posting beside the $holder" "$post" "" "$NOT_READY" "$NOWHERE"
  runs "year-end report beside the $holder" "$report" "$YE" "$RANGE"
  runs "browser beside the $holder" "$browser" "" "$BROWSE"
  other "$retire" ""
  [ "$status" = 0 ] || fail "retirement beside the $holder: status $status"
done

# The writers of the asset table: a second writer is refused, readers run.
writer_cases() {  # what holds the asset table
  refused "calc beside $1" "$calc" "" ASSETS.DBF
  refused "posting beside $1" "$post" "" ASSETS.DBF
  refused "year-end report beside $1" "$report" "$YE" ASSETS.DBF
  refused "retirement beside $1" "$retire" "" ASSETS.DBF
  runs "report beside $1" "$report" $'c\r113026 ' "$RANGE"
  runs "history report at the year end beside $1" "$report" $'h\r123126 ' "$RANGE"
  runs "browser beside $1" "$browser" "" "$BROWSE"
}
hold calc "$calc"
step "$CALC_PROMPT" ""
writer_cases "the calc"
hold posting "$post" "$NOWHERE"
step "$NOT_READY" ""
writer_cases "the posting"
hold yearend "$report"
step "$CHOICE" $'c\r'
step "$ASOF" "123126 "
step "$RANGE" ""
writer_cases "the year-end report"

# The retirement holds both of its tables: here it waits at the box of a
# damaged history index, with the asset and history tables open.
cp "$work/base/HISTORY.IND" "$work/HISTORY.IND"
cp "$work/base/ASSETS.IND" "$work/base/HISTORY.IND"
hold retire "$retire"
cp "$work/HISTORY.IND" "$work/base/HISTORY.IND"
step "index is corrupt" ""
refused "calc beside the retirement" "$calc" "" ASSETS.DBF
refused "year-end report beside the retirement" "$report" "$YE" ASSETS.DBF
runs "report beside the retirement" "$report" $'c\r113026 ' "$RANGE"
# The browser reads the history table; the index copied over it does not
# match, so it stops at the same box, not at the lock.
other "$browser" ""
grep -qF "Assets index is corrupt" <<< "$screen" || fail "the browser beside the retirement: $(head -c 300 <<< "$screen")"

# A year-end report of the history table holds the history table.
hold history "$report"
step "$CHOICE" $'h\r'
step "$ASOF" "123126 "
step "$RANGE" ""
refused "retirement beside the history year end" "$retire" "" HISTORY.DBF
runs "calc beside the history year end" "$calc" "" "$CALC_PROMPT"
runs "browser beside the history year end" "$browser" "" "$BROWSE"

# The browser while another program writes chgdasst: a line says the copy
# was not made, the held copy is left alone, and the history is browsed.
case=copy
cp -r "$work/base" "$work/copy"
/usr/bin/python3 - "$work/copy" "$browser" <<'PY' || fail "the browser beside a held chgdasst copy"
import fcntl, os, subprocess, sys
d, browser = sys.argv[1:]
copy = os.path.join(d, "chgdasst.DBF")
held = open(copy, "rb")
fcntl.flock(held, fcntl.LOCK_EX)
before = open(copy, "rb").read()
dump = os.path.join(d, "dump.txt")
def run(keys):
    env = dict(os.environ, DEPR_HEADLESS="1", DEPR_KEYS=keys, DEPR_SCREEN_DUMP=dump, DEPR_TODAY="2026-12-27")
    p = subprocess.run([browser, "1"], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True)
    return p.returncode, open(dump, encoding="utf-8").read().split("\n")
ok = True
status, rows = run("")
if status != 3 or "chgdasst not copied: in use by another program" not in rows[19]:
    print("no line says the copy was not made:", status, rows[19]); ok = False
status, rows = run("\\e[6~")
if status != 3 or not rows[6][22:24].strip():
    print("no asset shown:", status, rows[6]); ok = False
if open(copy, "rb").read() != before:
    print("the held copy was written"); ok = False
sys.exit(0 if ok else 1)
PY

# A read-only company is browsed and reported on. Permissions do not stop
# root, so a root run drops to the user nobody for these runs (a write
# into the company shows that they bite).
case=readonly
cp -r "$work/base" "$work/readonly"
rm -f "$work/readonly/chgdasst."*
chmod -R a-w "$work/readonly"
mkdir -m 1777 "$work/out"
as_reader=()
if [ "$(id -u)" = 0 ]; then
  chmod a+rx "$work"
  as_reader=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as_reader[@]}" test -x "$browser" -a -r "$work/readonly/CONFIG.DBF" \
    || { fail "the user nobody cannot run $browser on $work/readonly"; as_reader=(false); }
fi
reader() {  # keys program: its status in $status, its last screen in $screen
  local dump="$work/out/$RANDOM.txt"
  status=0
  (cd "$work/readonly" && DEPR_HEADLESS=1 DEPR_KEYS="$1" DEPR_SCREEN_DUMP="$dump" DEPR_TODAY=2026-12-27 \
    LPT1="$work/out/lpt1.prn" "${as_reader[@]}" "$2" 1 > /dev/null 2>&1) || status=$?
  screen=$(cat "$dump" 2>/dev/null || true)
}
if "${as_reader[@]}" sh -c ': >> "$1/HISTORY.DBF"' - "$work/readonly" 2> /dev/null; then
  fail "the company is not read-only for its readers"
fi
reader $'\e[6~' "$browser"
sed -n 7p <<< "$screen" | grep -qE "Asset Account: +[A-Za-z0-9]" \
  || fail "the read-only company is not browsed (status $status): $(head -c 400 <<< "$screen")"
reader $'h\r113026 ' "$report"
grep -qF "$RANGE" <<< "$screen" || fail "the read-only company's history is not reported on: $(head -c 300 <<< "$screen")"
reader $'c\r113026 ' "$report"
grep -qF "$RANGE" <<< "$screen" || fail "the read-only company's assets are not reported on: $(head -c 300 <<< "$screen")"
chmod -R u+w "$work/readonly"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "ok"
