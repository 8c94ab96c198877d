#!/bin/sh
# Sets up, builds and starts Flowtile with the sample program. Without a
# display it says how to start the desktop app and runs the headless job.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
APP=build/Flowtile
SAMPLE="$APP/User/Sample.Fwt"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$APP/flowtile" "$SAMPLE"
fi
echo "No display found. On a desktop session, start Flowtile with:"
echo "  $APP/flowtile $SAMPLE"
echo "Running the headless job instead: flowtilec on the sample program."
if "$APP/flowtilec" 2>&1 | grep -q "flowtilec build"; then
  exec "$APP/flowtilec" build "$SAMPLE"
fi
exec "$APP/flowtilec" list "$SAMPLE"
