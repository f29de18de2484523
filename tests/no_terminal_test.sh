#!/usr/bin/env bash
# Without a terminal (standard input from /dev/null) and without a key
# script, the calculation, the report and the browser say in one line that
# they need one and end with status 1 before any file is touched; a key
# script stands in for the terminal; the posting and the retirement, which
# ask nothing, run to their end.
set -euo pipefail
export PYTHONPATH="${DEPR_SOURCE_DIR:?}/tests/lib"
exec /usr/bin/python3 "$DEPR_SOURCE_DIR/tests/no_terminal_test.py"
