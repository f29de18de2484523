#!/usr/bin/env bash
# The history browser in a real terminal (tmux, 80x25) on a history table of
# 300 retired assets: PgUp from the start shows the last asset and PgDn from
# there the first; F4 on the asset with the 60-line note shows it in the notes
# window, Esc closes it; F3 ends with status 0 and the table and its memo file
# are byte for byte as they were. The fields shown are checked against the
# record read with dbfread.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup ../browser/history-browser history-browser-terminal
"${DEPR_BINARY_DIR:?}/tools/make_company" "$work/co" --history 300 > /dev/null
cp "$work/co/HISTORY.DBF" "$work/HISTORY.DBF.before"
cp "$work/co/HISTORY.DBT" "$work/HISTORY.DBT.before"

# The index positions (1-based) and fields of the last asset and of the one
# with the long note, in key order: account upper-cased, then the number.
read -r last_desc first_desc note_pos first_total < <(/usr/bin/python3 - "$work/co/HISTORY.DBF" <<'PY'
import sys, dbfread
t = dbfread.DBF(sys.argv[1], load=True)
recs = sorted(t.records, key=lambda r: r["ACCOUNT"].upper().rjust(2) + r["ASSETNO"].ljust(6))
note = next(i for i, r in enumerate(recs) if len(r["NOTES"] or "") > 1000)
f = recs[0]
total = 0 if f"{f['BOOKVALUE']:.2f}" == f"{f['PRICE']:.2f}" else f["PRICE"] - f["RESIDUAL"] - f["BOOKVALUE"]
print(recs[-1]["DESCRIPT"].replace(" ", "_"), f["DESCRIPT"].replace(" ", "_"), note + 1, f"{total:,.2f}")
PY
)

case=browse
mkdir -p "$work/$case"
case_script "$work/$case" DEPR_TODAY=2026-12-27 -- 1 > "$work/$case/run.sh"
T new-window -d -t main -n "$case" "cd '$work/co' && env -u DEPR_HEADLESS -u DEPR_KEYS sh '$work/$case/run.sh'; sleep 600"
keys() { T send-keys -t "main:$case" "$@"; sleep 0.2; }
wait_for_screen "Fixed Asset History" || fail "the screen did not come up"
wait_for_screen "Sample Manufacturing Co." || fail "no company line"

keys PPage
wait_for_screen "Description: ${last_desc//_/ } " || fail "PgUp at the start did not show the last asset"
keys NPage
wait_for_screen "Description: ${first_desc//_/ } " || fail "PgDn on the last did not show the first"
case "$(row 17)" in
  *"Total To Date Depreciation:"*"$first_total"*) ;;
  *) fail "total to date: $(row 17), expected $first_total" ;;
esac
keys -l "abc"
case "$(row 9)" in
  *"Description: ${first_desc//_/ }"*) ;;
  *) fail "typing changed the description: $(row 9)" ;;
esac

for _ in $(seq $((note_pos - 1))); do T send-keys -t "main:$case" NPage; done
sleep 0.5
keys F4
wait_for_screen "Line 1 of the retirement note" || fail "F4 did not show the note"
wait_for_screen "Read-only note: Esc or AltX to close" || fail "no hint under the note"
keys PageDown
keys -l "xyz"
keys Escape
sleep 0.5
T capture-pane -p -t "main:$case" | grep -qF "Read-only note" && fail "the hint stayed after Esc"
keys F3
wait_for_file "$work/$case/status" || fail "the browser did not end"
[ "$(cat "$work/$case/status" 2>/dev/null)" = 0 ] || fail "status $(cat "$work/$case/status" 2>/dev/null)"
cmp -s "$work/co/HISTORY.DBF" "$work/HISTORY.DBF.before" || fail "HISTORY.DBF changed"
cmp -s "$work/co/HISTORY.DBT" "$work/HISTORY.DBT.before" || fail "HISTORY.DBT changed"
cmp -s "$work/$case/stty.before" "$work/$case/stty.after" || fail "terminal settings not put back"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "history browser terminal: ok"
