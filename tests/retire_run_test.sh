#!/usr/bin/env bash
# retire-to-history end to end, headless, on fixture companies: which assets
# move, every field and note kept (read back with dbfread and dbf), runs cut
# short by a kill at many points, and the refusals before any asset is
# touched.
set -euo pipefail
export PYTHONPATH="${DEPR_SOURCE_DIR:?}/tests/lib"
exec /usr/bin/python3 "$DEPR_SOURCE_DIR/tests/retire_run_test.py"
