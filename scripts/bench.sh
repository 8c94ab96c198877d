#!/bin/sh
# Builds and runs every benchmark, then prints one table: measure, value,
# target, ok. Usage: scripts/bench.sh [BUILD_DIR]  (default: build, configured
# by scripts/test.sh or scripts/run.sh). Takes a few minutes: the download and
# serial-stream rows run over the virtual board at the real line speed.
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)"
exec python3 scripts/bench_table.py "$BUILD"
