#!/usr/bin/env bash
# The period-end cycle on a company written by python3-dbf, from the build
# tree and from an installed prefix (see own_company_test.py).
set -euo pipefail
export PYTHONPATH="${DEPR_SOURCE_DIR:?}/tests/lib"
exec /usr/bin/python3 "$DEPR_SOURCE_DIR/tests/own_company_test.py"
