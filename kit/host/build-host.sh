#!/bin/sh
# Builds a generated User.c on the PC against the host back end of the
# controller library, so that the program can run here and trace its calls.
#
#   sh build-host.sh [-Werror] BUILD_FOLDER [OUTPUT]
#
# BUILD_FOLDER holds User.c and its type header (Q_Type.h, or Qs_Type.h for a
# PIC sub board). OUTPUT defaults to BUILD_FOLDER/user_host; CC and CFLAGS
# choose the compiler and add options. The result takes the options that
# "user_host --help" lists (e.g. --var C=500).
set -eu

werror=""
if [ "${1:-}" = "-Werror" ]; then
    werror="-Werror"
    shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: sh build-host.sh [-Werror] BUILD_FOLDER [OUTPUT]" >&2
    exit 2
fi

here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
common="$here/../common"
build=$(CDPATH= cd -- "$1" && pwd)
out="${2:-$build/user_host}"
cc="${CC:-gcc}"

if [ ! -f "$build/User.c" ]; then
    echo "Error: no User.c in $build" >&2
    exit 1
fi
sub=""
if [ ! -f "$build/Q_Type.h" ] && [ -f "$build/Qs_Type.h" ]; then
    sub="-DQ_SUB_BOARD_BUILD"
elif [ ! -f "$build/Q_Type.h" ]; then
    echo "Error: no Q_Type.h in $build" >&2
    exit 1
fi

. "$common/source_charset.sh"
charset=$(source_charset "$build/User.c")

# Every file is compiled with the build folder first on the include path, so
# the library sees the same type header as User.c.
obj=$(mktemp -d) || exit 1
trap 'rm -rf "$obj"' EXIT
# shellcheck disable=SC2086
flags="-std=gnu11 -O1 -g -Wall -Wextra $werror -DQ_HOST $sub ${CFLAGS:-}"
(cd "$build" && "$cc" $flags $charset -I"$build" -I"$common/include" -c User.c -o "$obj/User.o")
"$cc" $flags -I"$build" -I"$common/include" -I"$common/src" -I"$here" \
    -o "$out" "$obj/User.o" \
    "$common/src/q_core.c" "$common/src/q_proto.c" \
    "$here/q_port_host.c" "$here/host_main.c"
