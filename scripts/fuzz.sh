#!/bin/sh
# Runs every libFuzzer target for SECONDS (default 60) each, from its seed
# corpus, in a clang build of its own (build-fuzz). Needs clang and
# libclang-rt-14-dev (scripts/setup-debian.sh installs them).
# Usage: scripts/fuzz.sh [SECONDS]
set -eu
seconds="${1:-60}"
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ not found; skipping" >&2
  exit 0
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLOWTILE_FUZZ=ON -DFLOWTILE_BUILD_UI=OFF -DFLOWTILE_BUILD_BENCH=OFF -DFLOWTILE_BUILD_TESTS=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
status=0
for corpus in "$root"/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  cmake --build "$build" --target "fuzz_$name" -j2
  work=$(mktemp -d)
  cp "$corpus"/* "$work"/
  echo "fuzz_$name: $seconds s"
  # rss_limit_mb keeps memory bounded: growing memory is a failure.
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=512 -max_len=16384 \
    -print_final_stats=1 "$work" || status=1
  rm -rf "$work"
done
exit $status
