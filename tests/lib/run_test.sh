# The common start of the tests that run the built programs and tools:
# sourced after `set -euo pipefail`.
#   run_test_setup PATH...
# checks that every PATH (under the build directory) is built, makes the work
# directory $work, removed with all it holds when the test ends (read-only
# files in it too), and points PYTHONPATH at the tests' Python modules.
run_test_setup() {
  local p
  for p in "$@"; do
    if [ ! -x "${DEPR_BINARY_DIR:?}/$p" ]; then echo "FAIL: $p not built"; exit 1; fi
  done
  work=$(mktemp -d)
  trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
  PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  export PYTHONPATH
}
