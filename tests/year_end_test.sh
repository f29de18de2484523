#!/usr/bin/env bash
# The year-end roll-over of the depreciation report done once per fiscal-year
# end: a reprint rolls nothing over again; a run cut short (killed, sent
# SIGTERM or out of disk at many counted file changes, stopped by F10) is
# taken up by the next one, so the books end as one roll-over leaves them,
# checked against the tables read before (dbfread).
set -euo pipefail
export PYTHONPATH="${DEPR_SOURCE_DIR:?}/tests/lib"
exec /usr/bin/python3 "$DEPR_SOURCE_DIR/tests/year_end_test.py"
