#!/bin/sh
# Sets up, builds and runs every test: the full build (core, desktop app,
# command-line tool, virtual board, kit) with ctest, then the unit tests
# (with the fuzz corpora) again under the address and undefined-behaviour
# sanitizers, in a tree without the desktop app, and last the Debian package, tried as installed
# (scripts/package.sh --check). Warnings are errors here (FLOWTILE_WERROR),
# not in a user's build.
set -eu
cd "$(dirname "$0")/.."
# Each phase's time, printed at the end.
PHASES=""
phase_start=$(date +%s)
phase() {
  now=$(date +%s)
  PHASES="$PHASES
  $1: $((now - phase_start)) s"
  phase_start=$now
}
sh scripts/setup-debian.sh
phase "set-up"
JOBS=$(nproc 2>/dev/null || echo 2)
LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
  # The views and tests compile with precompiled headers (FLOWTILE_PCH),
  # which ccache caches only when told these differences do not matter.
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_SLOPPINESS
fi
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOWTILE_WERROR=ON $LAUNCHER
cmake --build build -j "$JOBS"
phase "build"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS")
phase "tests"
# The fuzz targets are built with clang (scripts/fuzz.sh), which reads some
# code more strictly than gcc: the core and every target must at least
# compile with it. A parse without code generation is the cheapest check.
if command -v clang++ >/dev/null 2>&1; then
  ls src/core/*/*.cpp fuzz/*.cpp | xargs -P "$JOBS" -n 8 \
    clang++ -std=c++20 -fsyntax-only -Werror -Isrc -Ibuild/generated -Ifuzz
fi
phase "clang check"
# The port, download and tool tests (label "port") once more as an ordinary
# user: root may open a terminal that is in exclusive mode, so a port left
# that way after a close, or a permission an ordinary user lacks, shows only
# here. The user is made once.
if [ "$(id -u)" = 0 ] && command -v python3 >/dev/null 2>&1; then
  TEST_USER=flowtile-test
  id "$TEST_USER" >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin "$TEST_USER"
fi
if [ "$(id -u)" != 0 ] || ! command -v python3 >/dev/null 2>&1; then
  echo "test.sh: the port tests run as this user only"
elif ! runuser -u "$TEST_USER" -- test -x "$PWD/build/tests/integration_serial"; then
  # A checkout in a folder an ordinary user cannot enter (root's home):
  # said plainly, and the run as root above stands.
  echo "test.sh: WARNING: $TEST_USER cannot reach $PWD/build; the port tests did not run as an ordinary user (check out the project where one can read it)" >&2
else
  # ctest itself writes into the build tree (its logs, the test lists it
  # discovers), which stays root's: it only names the tests and their
  # commands, and each runs as the user.
  ctest --test-dir build -L port --show-only=json-v1 > build/port-tests.json
  python3 - build/port-tests.json "$TEST_USER" <<'PY'
import json, os, subprocess, sys
tests = json.load(open(sys.argv[1]))["tests"]
failed = []
for t in tests:
    env = dict(os.environ, HOME="/tmp", QT_QPA_PLATFORM="offscreen")
    cwd = next((p["value"] for p in t.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), "/tmp")
    print("as %s: %s" % (sys.argv[2], t["name"]), flush=True)
    if "command" not in t:  # its program was not built
        failed.append(t["name"])
    elif subprocess.call(["runuser", "-u", sys.argv[2], "--"] + t["command"], env=env, cwd=cwd) != 0:
        failed.append(t["name"])
if failed:
    sys.exit("failed as an ordinary user: " + ", ".join(failed))
PY
fi
phase "port tests as an ordinary user"
# shellcheck disable=SC2086
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFLOWTILE_SANITIZE=ON -DFLOWTILE_WERROR=ON \
  -DFLOWTILE_BUILD_UI=OFF -DFLOWTILE_BUILD_BENCH=OFF $LAUNCHER
# Only what the unit tests run is built under the sanitizers, and flowtilec:
# this tree is also the check that the core and the command-line tool build
# without the desktop app, as a user's build without Qt Widgets does. (A
# separate Release tree compiled the same sources a third time for nothing
# the RelWithDebInfo tree above does not already compile.)
cmake --build build-asan -j "$JOBS" --target unit_tests flowtilec
phase "sanitizer build"
(cd build-asan && ctest --output-on-failure -L unit -j "$JOBS")
phase "sanitizer tests"
# The fuzz targets' corpora replayed above (label unit, also under the
# sanitizers) are CI's fuzzing gate; the fuzzing runs themselves are
# scripts/fuzz.sh, run by hand (README, Fuzzing), as they need minutes each.
# The Debian package from the build above (no rebuild), unpacked into a scratch
# root and tried from a read-only copy as an ordinary user.
sh scripts/package.sh --check build
phase "package check"
echo "test.sh: every phase passed; times:$PHASES"
