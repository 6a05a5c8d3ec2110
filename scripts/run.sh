#!/usr/bin/env bash
# Sets up, builds and starts the program on a sample job (or on the job given). It
# needs what builds and runs the program, and a virtual display only where there is
# no display.
set -euo pipefail
cd "$(dirname "$0")/.."
headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then headless=1; fi
if [ "$headless" -eq 1 ]; then bash scripts/setup.sh build display; else bash scripts/setup.sh build; fi
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUINTAR_TESTS=OFF -DQUINTAR_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target quintar
JOB=${1:-examples/closed-traverse.qvt}
args=()
[ ! -f "$JOB" ] || args=("$JOB")
if [ "$headless" -eq 1 ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/release/app/quintar "${args[@]}"
fi
exec build/release/app/quintar "${args[@]}"
