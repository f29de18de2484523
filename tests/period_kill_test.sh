#!/usr/bin/env bash
# The calculation and the posting cut short at every file change (SIGKILL,
# SIGTERM, a full disk) and by the print spooler, then run again: the books
# of one uninterrupted run, every amount posted once, one journal.
set -euo pipefail
source "$(dirname "$0")/lib/run_test.sh"
run_test_setup programs/depreciation-calc programs/depreciation-posting programs/depreciation-calc-faults \
  programs/depreciation-posting-faults tools/make_company
exec /usr/bin/python3 "$DEPR_SOURCE_DIR/tests/period_kill_test.py" "$work"
