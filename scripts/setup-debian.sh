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
 lintian desktop-file-utils appstream poppler-utils"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -q --no-install-recommends $missing
fi
