#!/bin/sh
# Builds the Debian package from a build tree that is already built (default
# build/): cpack -G DEB, no rebuild.
#
#   sh scripts/package.sh [BUILD_DIR]          the package, build/flowtile_<version>_<arch>.deb
#   sh scripts/package.sh --check [BUILD_DIR]  the package, then a test of it:
#
# the package is unpacked into a scratch root (dpkg -x: nothing changes on
# this system), the installed folder is made read-only, and the installed
# flowtilec builds the shipped sample program as an ordinary user with a fresh
# home: the program folder takes no write, the settings go to the user's
# configuration folder and the image lands beside the program in the user
# folder; a settings file an older version left in the program folder (root's
# recent files) is not copied into the user's. Run as root, the test drops to
# the user "nobody" (setpriv), because file modes do not stop root from
# writing, and then builds once more as root itself in a writable copy of the
# folder: the installation's mark alone keeps root's files out of it.
set -eu
cd "$(dirname "$0")/.."
CHECK=0
if [ "${1:-}" = "--check" ]; then
  CHECK=1
  shift
fi
BUILD=${1:-build}
[ -f "$BUILD/CPackConfig.cmake" ] || { echo "package.sh: $BUILD is not a configured build tree" >&2; exit 2; }
rm -f "$BUILD"/flowtile_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD"/flowtile_*.deb)
echo "package.sh: $DEB"
[ "$CHECK" = 1 ] || exit 0

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
SCRATCH=$(mktemp -d /tmp/flowtile-package-XXXXXX)
cleanup() {
  chmod -R u+w "$SCRATCH" 2>/dev/null || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
[ -n "${KEEP:-}" ] && trap - EXIT
chmod 755 "$SCRATCH"
ROOT="$SCRATCH/root"
APP="$ROOT/usr/lib/flowtile"
dpkg -x "$DEB" "$ROOT"
fail() {
  echo "package.sh: FAILED: $1" >&2
  exit 1
}

# Layout: the folder, the commands on the PATH, the menu entry, icons, file type.
for f in flowtile flowtilec flowtile-vboard English.Txt Japanese.Txt User/Sample.Fwt \
  Build/ARM/Build_V2.0.0/BuildPath_cltm4c1233.Bat; do
  [ -e "$APP/$f" ] || fail "missing /usr/lib/flowtile/$f"
done
[ -d "$APP/User/Graph" ] || fail "missing /usr/lib/flowtile/User/Graph"
[ -f "$APP/flowtile.installed" ] || fail "missing the installation's mark /usr/lib/flowtile/flowtile.installed"
for name in flowtile flowtilec flowtile-vboard; do
  [ "$(readlink "$ROOT/usr/bin/$name")" = "../lib/flowtile/$name" ] || fail "/usr/bin/$name is no link to /usr/lib/flowtile/$name"
done
for f in usr/share/applications/flowtile.desktop usr/share/mime/packages/flowtile.xml \
  usr/share/icons/hicolor/48x48/apps/flowtile.png usr/share/icons/hicolor/scalable/apps/flowtile.svg \
  usr/lib/udev/rules.d/60-flowtile-serial.rules usr/share/man/man1/flowtilec.1.gz \
  usr/share/bash-completion/completions/flowtilec usr/share/metainfo/org.flowtile.Flowtile.metainfo.xml \
  usr/share/doc/flowtile/copyright usr/share/doc/flowtile/changelog.gz; do
  [ -f "$ROOT/$f" ] || fail "missing /$f"
done
# Debian's own checks: the desktop entry, the software centre's metainfo, and
# lintian with no error (its warnings are listed in packaging/lintian-notes.md).
desktop-file-validate "$ROOT/usr/share/applications/flowtile.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/org.flowtile.Flowtile.metainfo.xml" ||
  fail "AppStream metainfo"
LINTIAN=$(lintian --no-tag-display-limit "$DEB" 2>/dev/null || true)
if echo "$LINTIAN" | grep -q '^E:'; then
  echo "$LINTIAN" | grep '^E:' >&2
  fail "lintian errors"
fi
dpkg-deb -f "$DEB" Depends | grep -q gcc-arm-none-eabi || fail "no dependency on gcc-arm-none-eabi"

# One version everywhere.
[ "$("$APP/flowtilec" --version)" = "flowtilec $VERSION" ] || fail "flowtilec --version"
[ "$("$APP/flowtile" --version)" = "flowtile $VERSION" ] || fail "flowtile --version"

# The installed flowtilec builds the sample of a fresh home ($2, no XDG
# variables) as $3, run through $1 (empty: as the caller): the installed folder
# must stay as it is and the build's files land in that user's own folders.
snapshot() { (cd "$ROOT" && find . -printf '%p %s %T@\n' | sort | cksum); }
build_as() {
  runner=$1 home=$2 who=$3
  before=$(snapshot)
  # shellcheck disable=SC2086
  if ! $runner env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    "$APP/flowtilec" build "$home/Documents/Flowtile/Sample.Fwt" >"$SCRATCH/build-$who.log" 2>&1; then
    cat "$SCRATCH/build-$who.log" >&2
    fail "the installed flowtilec could not build the sample as $who"
  fi
  [ "$before" = "$(snapshot)" ] || fail "the build as $who changed the installed folder"
  [ -s "$home/Documents/Flowtile/Sample.bin" ] || fail "no image Sample.bin beside the sample in $who's user folder"
  [ -d "$home/.config/flowtile" ] || fail "no settings folder in $who's configuration folder"
  [ -f "$home/.local/share/flowtile/Build/ARM/Build_V2.0.0/User.c" ] || fail "no User.c in $who's kit copy"
}

# The build from a read-only install, as an ordinary user.
HOMEDIR="$SCRATCH/home"
mkdir -p "$HOMEDIR"
# What a run as root of an older version left in the program folder.
LEFT='[RECENT]\r\nFile1=/root/secret.Fwt\r\n[COMPORT]\r\nPortName=/dev/ttyLEFTBYROOT\r\n'
printf '%b' "$LEFT" >"$APP/flowtile.ini"
chmod -R a-w "$ROOT"
RUN=""
WHO=$(id -un)
if [ "$(id -u)" = 0 ]; then
  WHO=nobody
  command -v setpriv >/dev/null 2>&1 || fail "running as root needs setpriv to test as an ordinary user"
  chown nobody "$HOMEDIR"
  RUN="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
fi
build_as "$RUN" "$HOMEDIR" "$WHO"
if grep -rqs ttyLEFTBYROOT "$HOMEDIR/.config/flowtile"; then
  fail "the settings file left in the program folder was copied into the user's settings"
fi
echo "package.sh: the installed package builds the sample from a read-only folder as $WHO"

# ... and runs a simulation of a shipped sample in its sandbox, as that user.
# shellcheck disable=SC2086
if ! $RUN env -i HOME="$HOMEDIR" PATH=/usr/bin:/bin LANG=C.UTF-8 "$APP/flowtilec" simulate \
  "$APP/Simulation/LineRing.Fwt" --world "$APP/Simulation/line-ring.ftw" --until 2 \
  >"$SCRATCH/simulate.log" 2>&1; then
  cat "$SCRATCH/simulate.log" >&2
  fail "the installed flowtilec could not simulate the line ring sample as $WHO"
fi
grep -q "the time limit was reached" "$SCRATCH/simulate.log" || fail "the simulation as $WHO did not run its time"
echo "package.sh: the installed package simulates a sample in its sandbox as $WHO"

# Root, in a program folder it may write: the installation's mark keeps the
# folder as it is, and root's files go to root's own folders.
if [ "$(id -u)" = 0 ]; then
  chmod -R u+w "$ROOT"
  rm -f "$APP/flowtile.ini"
  mkdir -p "$SCRATCH/root-home"
  build_as "" "$SCRATCH/root-home" root
  echo "package.sh: run as root, the installed package writes nothing into its folder"
fi
