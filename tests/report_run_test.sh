#!/usr/bin/env bash
# The depreciation report end to end, headless, on small fixture companies
# and on the sample company: the printout read back page by page against its
# layout, every detail and total line against sums computed here from the
# tables (dbfread); the range, the narrowing, the year-end roll-over, F10 and
# capital D, a selection that matches nothing, and totals that fall past the
# end of a page.
set -euo pipefail
export PYTHONPATH="${DEPR_SOURCE_DIR:?}/tests/lib"
exec /usr/bin/python3 "$DEPR_SOURCE_DIR/tests/report_run_test.py"
