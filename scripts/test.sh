#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
BUILD=${BUILD_DIR:-build/test}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DQUINTAR_SANITIZE=ON -DQUINTAR_WERROR=ON -DQUINTAR_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD"
# The tests write only into temporary folders of their own: the run gives them a
# fresh TMPDIR (and Qt a runtime folder beside it), which must be empty afterwards.
XDG_RUNTIME_DIR=$(mktemp -d) && TMPDIR=$(mktemp -d)
export TMPDIR TEST_TMPDIR=$TMPDIR XDG_RUNTIME_DIR
trap 'rm -rf "$TMPDIR" "$XDG_RUNTIME_DIR"' EXIT
status=0
ctest --output-on-failure -j"$JOBS" "$@" || status=$?
left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1)
if [ -n "$left" ]; then
  echo "The tests left files in their temporary folder:" >&2
  echo "$left" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
