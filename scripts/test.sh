#!/bin/sh
# Sets up, builds and runs every test: the full build (core, desktop app,
# command-line tool, kit) with ctest, then the unit tests again under the
# address and undefined-behaviour sanitizers.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS")
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFLOWTILE_SANITIZE=ON \
  -DFLOWTILE_BUILD_UI=OFF -DFLOWTILE_BUILD_BENCH=OFF
cmake --build build-asan -j "$JOBS"
(cd build-asan && ctest --output-on-failure -L unit -j "$JOBS")
