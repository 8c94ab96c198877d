#!/bin/sh
# Shared by cl2620.Bat, cl2520.Bat (master or single board) and Slv/cl2620s.Bat,
# Slv/cl2520s.Bat (sub board): builds User.Hex for a PIC18 board.
#
#   sh pic_build.sh CHIP master|sub      (run in the build folder)
#
# CHIP is 18f2620 or 18f2520. Needs sdcc with its pic16 port and the chip's
# device support, plus gputils; they are looked for when the script runs.
# Without them one error line says what is missing and no User.Hex is made.
# Everything goes to standard output (the build sends only that to err.txt).
set -u

chip="${1:-}"
kind="${2:-master}"
case "$chip" in
18f2620) CHIP_NAME="18F2620" ;;
18f2520) CHIP_NAME="18F2520" ;;
*)
    echo "Error: unknown PIC chip '$chip'"
    exit 1
    ;;
esac

here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd) || exit 1
common="$here/../../common"
piclib="$here/lib"
build=$(pwd)

rm -f "$build/User.Hex" "$build/User.o"

fail() {
    echo "Error: $1"
    rm -f "$build/User.Hex"
    exit 1
}

if [ "$kind" = "sub" ]; then
    header="Qs_Type.h"
    subflag="-DQ_SUB_BOARD_BUILD"
else
    header="Q_Type.h"
    subflag=""
fi

missing="no PIC18 C compiler found (need sdcc with the pic16 port and gputils for the $CHIP_NAME)"
command -v sdcc >/dev/null 2>&1 || fail "$missing"
command -v gpasm >/dev/null 2>&1 || fail "$missing"
command -v gplink >/dev/null 2>&1 || fail "$missing"

tmp=$(mktemp -d) || fail "cannot create a temporary folder"
trap 'rm -rf "$tmp"' EXIT

# The pic16 port and the chip's device files are optional parts of sdcc.
SDCC="sdcc -mpic16 -p$chip --use-non-free"
printf 'void main(void) { }\n' >"$tmp/probe.c"
# shellcheck disable=SC2086
(cd "$tmp" && $SDCC -c probe.c -o probe.o) >/dev/null 2>&1 || fail "$missing"

[ -f "$build/User.c" ] || fail "User.c not found in the build folder $build"
[ -f "$build/$header" ] || fail "$header not found in the build folder $build"
[ -f "$piclib/q_port_pic18.c" ] || fail "the PIC18 back end of the controller library is not in this kit ($piclib)"

log="$tmp/messages.txt"
: >"$log"
status=0
# The controller library's objects are kept in the build folder between
# builds, one set per key: the kit's sources, the compiler, the chip, the
# board kind and the type header (lib_cache.sh). They compile beside User.c,
# in parallel.
. "$common/lib_cache.sh"
set -- "$common/src/q_core.c" "$common/src/q_proto.c" "$piclib/q_port_pic18.c"
key=$( {
    cat "$@" "$common"/include/*.h "$common"/src/*.h "$piclib"/*.h "$build/$header"
    command -v sdcc
    sdcc --version
    echo "$SDCC $subflag"
} 2>/dev/null | cksum | tr ' ' '-')
compile_lib() {
    # shellcheck disable=SC2086
    (cd "$tmp" && $SDCC $subflag -I"$build" -I"$common/include" -I"$common/src" -I"$piclib" \
        -c "$1" -o "${2##*/}")
}
# shellcheck disable=SC2086
(cd "$build" && $SDCC $subflag -I"$build" -I"$common/include" -c User.c -o User.o) >"$tmp/user.txt" 2>&1 &
user_job=$!
lib_objects pic "$key" "$tmp" "$build" compile_lib "$@" || status=1
wait "$user_job" || status=1
# The messages in the order a build one file after another gives them.
cat "$tmp/user.txt" "$tmp"/lib[1-3].txt >>"$log" 2>/dev/null
if [ "$status" -eq 0 ]; then
    # shellcheck disable=SC2086
    (cd "$tmp" && $SDCC -o User.hex "$build/User.o" lib1.o lib2.o lib3.o) >>"$log" 2>&1 || status=1
fi
if [ "$status" -eq 0 ] && [ -f "$tmp/User.hex" ]; then
    cp "$tmp/User.hex" "$build/User.Hex" || status=1
else
    status=1
fi

# sdcc says "User.c:12: error 20: text" or "User.c:12: syntax error: ..."
sed -E \
    -e 's#^(.*/)?([^/:]+):([0-9]+):( [0-9]+:)? (syntax )?error( [0-9]+)?: ?#Error: \2:\3: #' \
    -e 's#^(.*/)?([^/:]+):([0-9]+):( [0-9]+:)? warning( [0-9]+)?: ?#Warning: \2:\3: #' \
    "$log"
if [ "$status" -ne 0 ]; then
    rm -f "$build/User.Hex"
    echo "Error: build failed"
    exit 1
fi
echo "User.Hex: built for the $CHIP_NAME"
exit 0
