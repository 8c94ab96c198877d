#!/bin/sh
# Builds the Vantor board program (TM4C1233H6PZ, Cortex-M4F).
#
# Run in the build folder, which holds User.c and the type header Q_Type.h:
#     sh cltm4c1233.Bat > err.txt 2>&1
# It compiles User.c with the controller library found beside this script
# (lib/ and ../../common/), links the program for flash at 0x2800 with its
# vector table first, and writes User.bin (the raw image the boot loader
# takes) plus User.out (the linked ELF file) into the build folder.
#
# Compiler messages are rewritten so that each error names "Error:" and the
# place, e.g. "Error: User.c:57: 'x' undeclared". On failure the script exits
# with a non-zero status and leaves no User.bin.
set -u

CC=arm-none-eabi-gcc
OBJCOPY=arm-none-eabi-objcopy

kit=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd) || exit 1
lib="$kit/lib"
common="$kit/../../common"
build=$(pwd)

rm -f "$build/User.bin" "$build/User.out" "$build/User.o"

fail() {
    echo "Error: $1"
    rm -f "$build/User.bin" "$build/User.out"
    exit 1
}

command -v "$CC" >/dev/null 2>&1 ||
    fail "$CC not found (install gcc-arm-none-eabi, binutils-arm-none-eabi and libnewlib-arm-none-eabi)"
command -v "$OBJCOPY" >/dev/null 2>&1 || fail "$OBJCOPY not found (install binutils-arm-none-eabi)"
[ -f "$build/User.c" ] || fail "User.c not found in the build folder $build"
[ -f "$build/Q_Type.h" ] || fail "Q_Type.h not found in the build folder $build"
[ -f "$lib/app.ld" ] || fail "controller library not found in $lib"
[ -f "$common/src/q_core.c" ] && [ -f "$common/source_charset.sh" ] ||
    fail "controller library not found in $common"

tmp=$(mktemp -d) || fail "cannot create a temporary folder"
trap 'rm -rf "$tmp"' EXIT
log="$tmp/messages.txt"
: >"$log"

# Newlib's small variant when the toolchain carries it.
libc_option=""
nano=$("$CC" -mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -print-file-name=libc_nano.a)
if [ -f "$nano" ]; then
    libc_option="--specs=nano.specs"
fi

CFLAGS="-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -std=gnu11 -Os -g
 -Wall -ffunction-sections -fdata-sections -fno-diagnostics-show-caret
 -fdiagnostics-color=never -fno-common"

# Rewrites compiler and linker messages: "Error: FILE:LINE: text" for errors,
# "Warning: ..." and "Note: ..." for the rest, folders left out.
report() {
    sed -E \
        -e 's#^(.*/)?([^/:]+):([0-9]+):([0-9]+:)? (fatal )?error: #Error: \2:\3: #' \
        -e 's#^(.*/)?([^/:]+):([0-9]+):([0-9]+:)? warning: #Warning: \2:\3: #' \
        -e 's#^(.*/)?([^/:]+):([0-9]+):([0-9]+:)? note: #Note: \2:\3: #' \
        -e 's#^(.*/)?([^/:]+\.c):([0-9]+):? (undefined reference .*)$#Error: \2:\3: \4#' \
        -e 's#^(.*/)?([^/:]+\.c):\([^)]*\): (undefined reference .*)$#Error: \2: \3#' \
        -e 's#^collect2(\.exe)?: error: #Error: #' \
        -e 's#^(.*/)?ld(\.exe)?: (.*(overflow|will not fit|cannot|multiple definition|undefined|error).*)$#Error: \3#' \
        "$log"
}

. "$common/source_charset.sh"
charset=$(source_charset "$build/User.c")

# The controller library's objects are kept in the build folder, one set per
# key: the kit's sources, the compiler and its flags, and the type header
# (lib_cache.sh). They compile beside User.c, in parallel.
# (Folders may hold spaces: the sources are the positional parameters.)
. "$common/lib_cache.sh"
set -- "$common/src/q_core.c" "$common/src/q_proto.c" "$lib/q_port_tm4c.c" "$lib/board_main.c" \
    "$lib/startup.c" "$lib/syscalls.c"
key=$( {
    cat "$@" "$common"/include/*.h "$common"/src/*.h "$lib"/*.h "$build/Q_Type.h"
    command -v "$CC"
    "$CC" --version
    echo "$CFLAGS"
} 2>/dev/null | cksum | tr ' ' '-')
compile_lib() {
    # shellcheck disable=SC2086
    "$CC" $CFLAGS -I"$build" -I"$common/include" -I"$common/src" -I"$lib" -c "$1" -o "$2"
}

status=0
# User.c by its plain name, so that messages say "User.c:LINE:".
# shellcheck disable=SC2086
(cd "$build" && "$CC" $CFLAGS $charset -I"$build" -I"$common/include" -c User.c -o User.o) >"$tmp/user.txt" 2>&1 &
user_job=$!
lib_objects arm "$key" "$tmp" "$build" compile_lib "$@" || status=1
wait "$user_job" || status=1
# The messages in the order a build one file after another gives them.
cat "$tmp/user.txt" "$tmp"/lib[1-6].txt >>"$log" 2>/dev/null

if [ "$status" -eq 0 ]; then
    # shellcheck disable=SC2086
    (cd "$build" && "$CC" $CFLAGS $libc_option -nostartfiles -T "$lib/app.ld" \
        -Wl,--gc-sections -Wl,-Map="$tmp/User.map" -o User.out \
        User.o "$tmp/lib1.o" "$tmp/lib2.o" "$tmp/lib3.o" "$tmp/lib4.o" "$tmp/lib5.o" "$tmp/lib6.o" \
        -lm) >>"$log" 2>&1 || status=1
fi

if [ "$status" -eq 0 ]; then
    "$OBJCOPY" -O binary "$build/User.out" "$build/User.bin.tmp" >>"$log" 2>&1 || status=1
fi

if [ "$status" -eq 0 ]; then
    # The download keeps the first kilobyte of an image aside; a smaller image
    # is filled up to it with erased-flash bytes.
    size=$(wc -c <"$build/User.bin.tmp")
    if [ "$size" -lt 1024 ]; then
        head -c $((1024 - size)) /dev/zero | tr '\000' '\377' >>"$build/User.bin.tmp"
    fi
    mv -f "$build/User.bin.tmp" "$build/User.bin" || status=1
fi

report
if [ "$status" -ne 0 ]; then
    rm -f "$build/User.bin" "$build/User.bin.tmp" "$build/User.out"
    echo "Error: build failed"
    exit 1
fi
echo "User.bin: $(wc -c <"$build/User.bin") bytes at 0x2800"
exit 0
