#!/usr/bin/env bash
# The programs in real terminals (tmux) of several heights: a terminal of 50
# rows or more gets a 50-row screen, one of 43 to 49 a 43-row screen, a lower
# one 25 rows, as the terminal is when the program starts (a resize between
# two runs is honoured by the second); DEPR_ROWS=25 keeps 25. A box of the
# start-up stands in the middle of the screen's rows. The report's input
# fields are drawn apart from their labels. A terminal that cannot place the
# cursor (TERM=dumb) is refused by the programs that ask questions, with one
# line, before any file is touched; the posting and the retirement run there
# as without a terminal.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup ../programs/depreciation-calc screen-rows
bin="$DEPR_BINARY_DIR"
calc="$demo" post="$bin/programs/depreciation-posting" report="$bin/programs/depreciation-report"
retire="$bin/programs/retire-to-history" browser="$bin/browser/history-browser"
for p in "$post" "$report" "$retire" "$browser" "$bin/tools/make_company"; do
  [ -x "$p" ] || { echo "FAIL: $p not built"; exit 1; }
done
run_env="env -u DEPR_HEADLESS -u DEPR_KEYS -u DEPR_KEYS_FILE -u DEPR_ROWS DEPR_TODAY=2026-12-27"
"$bin/tools/make_company" "$work/co" > /dev/null

# start NAME HEIGHT COMMAND: a window of 80 x HEIGHT, then COMMAND run in
# it in the company, its status into $work/NAME.status.
start() {
  case="$1"
  T new-window -d -t main -n "$1" \
    "while [ ! -e '$work/$1.go' ]; do sleep 0.05; done; cd '$work/co' && $3; echo \$? >> '$work/$1.status'; sleep 600"
  T resize-window -t "main:$1" -x 80 -y "$2"
  wait_for_size "$1" "$2"
  touch "$work/$1.go"
}
# tmux resizes a pane's terminal a moment after the window: waits for it.
wait_for_size() {
  local tty i
  tty=$(T display -p -t "main:$1" '#{pane_tty}')
  for i in $(seq 100); do [ "$(stty -F "$tty" size 2>/dev/null)" = "$2 80" ] && return 0; sleep 0.1; done
  fail "the terminal of $1 never got $2 rows"
}
# The row (from 1) of the pane that shows text, or 0.
row_of() { T capture-pane -p -t "main:$case" | grep -nF -- "$1" | head -1 | cut -d: -f1 || echo 0; }
status_of() { if wait_for_file "$work/$case.status"; then cat "$work/$case.status"; else echo none; fi; }

# The box of a company number outside CONFIG.DBF, one text line in a frame:
# its text on row (rows - 3) / 2 + 1 of the screen the program chose.
box="Please run program from the menu.....Press Esc"
for c in "50:50:" "60:50:" "43:43:" "49:43:" "42:25:" "30:25:" "50:25:DEPR_ROWS=25"; do
  IFS=: read -r height rows setting <<< "$c"
  name="rows$height${setting//=/}"
  start "$name" "$height" "$run_env $setting '$calc' 9"
  if wait_for_screen "$box"; then
    want=$(( (rows - 3) / 2 + 1 ))
    got=$(row_of "$box")
    [ "$got" = "$want" ] || fail "a $height-row terminal${setting:+ with $setting}: the box on row $got, expected $want (a $rows-row screen)"
    T send-keys -t "main:$case" Escape
    [ "$(status_of)" = 0 ] || fail "Esc did not end the program with 0"
  else
    fail "a $height-row terminal: no box"
  fi
done

# A resize between two runs: the second run takes the new height.
start resize 50 "$run_env '$calc' 9; echo \$? >> '$work/resize.status'; $run_env '$calc' 9"
if wait_for_screen "$box"; then
  [ "$(row_of "$box")" = 24 ] || fail "first run on 50 rows: box on row $(row_of "$box")"
  T resize-window -t main:resize -x 80 -y 43
  wait_for_size resize 43
  T send-keys -t main:resize Escape
  for i in $(seq 100); do [ "$(row_of "$box")" = 21 ] && break; sleep 0.1; done
  [ "$(row_of "$box")" = 21 ] || fail "second run after the resize to 43 rows: box on row $(row_of "$box")"
  T send-keys -t main:resize Escape
else
  fail "the resize case shows no box"
fi

# The report's first question: the label in the colours of the form, the
# two-character input field after it drawn apart (black on light grey).
case=colours
start colours 25 "$run_env '$report' 1"
question="Do you want the current file or the history file? C/H "
if wait_for_screen "$question"; then
  T capture-pane -e -p -t main:colours > "$work/colours.ansi"
  /usr/bin/python3 - "$work/colours.ansi" "$question" <<'PY' || fail "the input field is not drawn apart from its label"
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
question = sys.argv[2]


def cells(line):
    """(character, (fg, bg, bold, reverse)) for each column of a captured row."""
    out, fg, bg, bold, rev = [], None, None, False, False
    for m in re.finditer(r"\x1b\[([0-9;]*)m|([^\x1b])", line):
        if m.group(2) is not None:
            out.append((m.group(2), (fg, bg, bold, rev)))
            continue
        params = [int(p) if p else 0 for p in m.group(1).split(";")]
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0:
                fg, bg, bold, rev = None, None, False, False
            elif p == 1:
                bold = True
            elif p == 7:
                rev = True
            elif p == 22:
                bold = False
            elif p == 27:
                rev = False
            elif 30 <= p <= 37 or 90 <= p <= 97:
                fg = p
            elif p == 39:
                fg = None
            elif 40 <= p <= 47 or 100 <= p <= 107:
                bg = p
            elif p == 49:
                bg = None
            elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                if p == 38:
                    fg = ("256", params[i + 2])
                else:
                    bg = ("256", params[i + 2])
                i += 2
            i += 1
    return out


row = next(l for l in lines if question.strip() in re.sub(r"\x1b\[[0-9;]*m", "", l))
c = cells(row)
text = "".join(ch for ch, _ in c)
start = text.index(question.strip())
label = c[start + 3][1]
field = c[start + len(question)][1]
print("label", label, "field", field)
ok = label != field
# black on light grey: the field's background is white (47), its text black
# (30) or the terminal's default.
ok = ok and field[1] == 47 and field[0] in (30, None)
# the label: yellow (33, bright) on brown (43)
ok = ok and label[1] == 43 and label[0] in (33, 93)
sys.exit(0 if ok else 1)
PY
  T send-keys -t main:colours Escape
  T kill-window -t main:colours
else
  fail "the report never asked its first question"
fi

# TERM=dumb: the programs that ask are refused in one line and touch no
# file; the posting and the retirement run to their end.
before=$(cd "$work/co" && ls -l --time-style=+%s.%N | md5sum)
for p in "$calc:depreciation-calc" "$report:depreciation-report" "$browser:history-browser"; do
  prog="${p%%:*}" name="${p##*:}"
  case="dumb-$name"
  T new-window -d -t main -n "$case" "cd '$work/co' && $run_env TERM=dumb '$prog' 1 2> '$work/$case.err'; echo \$? > '$work/$case.status'; sleep 600"
  [ "$(status_of)" = 1 ] || fail "exit status $(cat "$work/$case.status" 2>/dev/null), expected 1"
  want="$name needs a terminal (terminal type \"dumb\" cannot place the cursor); DEPR_KEYS feeds it keys without one"
  [ "$(cat "$work/$case.err")" = "$want" ] || fail "it says: $(cat "$work/$case.err")"
done
after=$(cd "$work/co" && ls -l --time-style=+%s.%N | md5sum)
[ "$before" = "$after" ] || fail "a refused program touched the company's files"
case=dumb-posting
(cd "$work/co" && DEPR_HEADLESS=1 DEPR_KEYS=123126yyy "$calc" 1 > /dev/null 2>&1) || fail "the calculation before the posting"
T new-window -d -t main -n "$case" "cd '$work/co' && $run_env TERM=dumb LPT1='$work/journal.prn' '$post' 1 2> '$work/$case.err'; echo \$? > '$work/$case.status'; sleep 600"
[ "$(status_of)" = 0 ] || fail "the posting on a dumb terminal ended with $(cat "$work/$case.status" 2>/dev/null)"
[ -s "$work/journal.prn" ] || fail "the posting printed no journal"
case=dumb-retirement
T new-window -d -t main -n "$case" "cd '$work/co' && $run_env TERM=dumb '$retire' 1 2> '$work/$case.err'; echo \$? > '$work/$case.status'; sleep 600"
[ "$(status_of)" = 0 ] || fail "the retirement on a dumb terminal ended with $(cat "$work/$case.status" 2>/dev/null)"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "all terminal cases passed"
