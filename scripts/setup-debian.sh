#!/bin/sh
# Installs every Debian 12 package Flowtile needs to build, run and test.
# Idempotent and non-interactive; run as root (or through sudo).
set -eu
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PKGS="build-essential cmake ninja-build pkg-config git
 qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev
 qt6-multimedia-dev qt6-svg-dev qt6-l10n-tools qt6-translations-l10n libqt6opengl6-dev libgl-dev
 libgtest-dev libgmock-dev googletest libbenchmark-dev
 gcc-arm-none-eabi libnewlib-arm-none-eabi binutils-arm-none-eabi tcc
 fonts-noto-cjk xvfb xauth ccache
 clang libclang-rt-14-dev
 lintian desktop-file-utils appstream poppler-utils locales"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -q --no-install-recommends $missing
fi
# A Japanese UTF-8 locale, so the tests see the system's Japanese messages as
# a Japanese classroom's machine gives them.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 || echo "setup-debian.sh: no Japanese locale (its tests are skipped)" >&2
fi
