#!/bin/sh
# Builds User.Hex for a PIC 18F2520 board (master or single board).
# Run in the build folder: sh cl2520.Bat > err.txt
here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd) || exit 1
exec sh "$here/pic_build.sh" 18f2520 master
