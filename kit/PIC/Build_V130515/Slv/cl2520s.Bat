#!/bin/sh
# Builds User.Hex for a PIC 18F2520 sub board of a master/sub set, from
# User.c and Qs_Type.h in this folder. Run here: sh cl2520s.Bat > err.txt
here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd) || exit 1
exec sh "$here/../pic_build.sh" 18f2520 sub
