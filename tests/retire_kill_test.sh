#!/usr/bin/env bash
# retire-to-history killed, or failing as on a full disk, at many file changes
# of its run: no asset is lost meanwhile, and the next run leaves every asset
# exactly once, with its note, in the asset table or the history table.
set -euo pipefail
export PYTHONPATH="${DEPR_SOURCE_DIR:?}/tests/lib"
exec /usr/bin/python3 "$DEPR_SOURCE_DIR/tests/retire_kill_test.py"
