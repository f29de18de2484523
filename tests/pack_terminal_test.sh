#!/usr/bin/env bash
# The screen during batch work, in a real terminal (tmux, 80x25): while a
# table of 400,000 records is packed, screenshots show its "% complete." line
# moving on, not the screen from before the pack until its end.
set -euo pipefail

source "$(dirname "$0")/lib/tmux.sh"
tmux_test_setup pack_demo pack-terminal

case=pack
mkdir -p "$work/$case"
T new-window -d -t main -n "$case" "'$demo' '$work/$case' 400000; echo \$? > '$work/$case/status'; sleep 600"

# Screenshots until the pack has ended: the percentages seen on the way.
seen=""
for i in $(seq 1200); do
  screen=$(T capture-pane -p -t "main:$case")
  pct=$(sed -n 's/^ *\([0-9]*\)% complete\.$/\1/p' <<< "$screen" | head -1)
  if [ -n "$pct" ] && [ "$pct" -lt 100 ]; then seen="$seen $pct"; fi
  grep -qF "Press a key to end." <<< "$screen" && break
  sleep 0.02
done
grep -qF "Press a key to end." <<< "$screen" || fail "the pack never ended"
distinct=$(tr ' ' '\n' <<< "$seen" | { grep -v '^$' || true; } | sort -un | wc -l)
[ "$distinct" -ge 2 ] || fail "the progress was not seen moving on (seen:${seen:- nothing})"
grep -qF "100% complete." <<< "$screen" || fail "no 100% at the end"
T send-keys -t "main:$case" x
wait_for_file "$work/$case/status" || fail "the program did not end"
[ "$(cat "$work/$case/status" 2>/dev/null)" = 0 ] || fail "status $(cat "$work/$case/status" 2>/dev/null)"
rm -f "$work/$case/BIG.DBF"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "the pack's progress shows while it runs ($distinct steps seen)"
