# Shared set-up of the terminal tests: sourced after `set -euo pipefail`.
#   tmux_test_setup TOOL NAME
# checks that the built tool and tmux are there, makes $work, starts a tmux
# server of its own (80x25 session "main") that is killed at the end, and sets
# $demo to the tool's path. Then: T (tmux on that server), fail, row N,
# wait_for_screen TEXT (in window $case), wait_for_file FILE, and
# case_script DIR [VAR=VALUE...] -- ARGS..., which writes to stdout the start
# of a pane script that notes the terminal settings (DIR/stty.before), runs
# the tool with the settings and arguments given, noting its pid (DIR/pid),
# then its status (DIR/status) and the settings after (DIR/stty.after).

tmux_test_setup() {
  demo="${DEPR_BINARY_DIR:?}/tools/$1"
  if [ ! -x "$demo" ]; then echo "FAIL: $demo not built"; exit 1; fi
  if ! command -v tmux >/dev/null; then echo "FAIL: tmux not installed (scripts/install-deps)"; exit 1; fi
  work=$(mktemp -d)
  sock="$2-$$-$RANDOM"
  trap tmux_test_cleanup EXIT
  T new-session -d -s main -x 80 -y 25 "sleep 600"
  failures=0
  case=""
}

T() { tmux -L "$sock" -f /dev/null "$@"; }
tmux_test_cleanup() { T kill-server >/dev/null 2>&1 || true; rm -rf "$work"; }
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
row() { T capture-pane -p -t "main:$case" | sed -n "${1}p"; }

wait_for_screen() {  # text: waits up to 60 s for the pane of $case to show it
  local i
  for i in $(seq 600); do T capture-pane -p -t "main:$case" | grep -qF -- "$1" && return 0; sleep 0.1; done
  return 1
}

wait_for_file() {  # file: waits up to 60 s for it to exist and hold something
  local i
  for i in $(seq 600); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

case_script() {  # dir [VAR=VALUE...] -- args...
  local d="$1" a; shift
  local vars=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do vars+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  echo '#!/bin/sh'
  echo "stty -a > '$d/stty.before'"
  for a in "${vars[@]}"; do printf "%s " "$a"; done
  printf 'sh -c '\''echo $$ > "%s/pid"; exec "$0" "$@"'\'' "%s"' "$d" "$demo"
  for a in "$@"; do printf " '%s'" "$a"; done
  echo
  echo "echo \$? > '$d/status'"
  echo "stty -a > '$d/stty.after'"
}
