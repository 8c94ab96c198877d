#!/bin/sh
# The ARM kit turns a User.c that uses every generated call shape into a
# User.bin for flash at 0x2800, from a copy of the kit in a folder with a
# space in its path, without warnings, for several type headers.
#   sh arm_build_test.sh KIT_FOLDER
. "$(dirname -- "$0")/lib.sh" "$1"
need arm-none-eabi-gcc
need arm-none-eabi-nm

hex_word() { # hex_word FILE INDEX -> 32-bit little-endian word as decimal
    od -A n -t u4 -j $(($2 * 4)) -N 4 "$1" | tr -d ' '
}

build_variant() { # build_variant NAME: builds in $ARM with the current Q_Type.h
    name="$1"
    rm -f "$ARM/User.bin" "$ARM/err.txt"
    (cd "$ARM" && sh cltm4c1233.Bat >err.txt 2>&1)
    rc=$?
    check "$name: exit status 0 (got $rc)" [ "$rc" -eq 0 ]
    check "$name: User.bin made" [ -s "$ARM/User.bin" ]
    n=$(count_lines "$ARM/err.txt" "Error:")
    check "$name: no error lines ($n)" [ "$n" -eq 0 ]
    n=$(count_lines "$ARM/err.txt" "Warning:")
    check "$name: no warnings ($n)" [ "$n" -eq 0 ]
    [ "$rc" -eq 0 ] || cat "$ARM/err.txt"
}

cp "$FIXTURES/shapes/User.c" "$FIXTURES/shapes/Q_Type.h" "$ARM/"
build_variant "every call shape"

# Where the linked program sits.
vec=$(arm-none-eabi-nm "$ARM/User.out" | awk '$3 == "q_vectors" { print $1 }')
check "vector table at 0x2800 (got $vec)" [ "$vec" = "00002800" ]
sect=$(arm-none-eabi-objdump -h "$ARM/User.out" | awk '$2 == ".isr_vector" { print $4 }')
check "vector section at 0x2800 (got $sect)" [ "$sect" = "00002800" ]
reset=$(arm-none-eabi-nm "$ARM/User.out" | awk '$3 == "Reset_Handler" { print $1 }')

# The image: word 0 an initial stack pointer in SRAM, word 1 a Thumb address
# at or above 0x2800 that is the reset handler.
sp=$(hex_word "$ARM/User.bin" 0)
pc=$(hex_word "$ARM/User.bin" 1)
check "stack pointer in SRAM (got $sp)" in_range "$sp" $((0x20000000)) $((0x20006000))
check "reset address is Thumb (got $pc)" [ $((pc & 1)) -eq 1 ]
check "reset address above the boot loader (got $pc)" in_range "$pc" $((0x2800)) $((0xFFFF))
check "reset address is the reset handler ($pc vs 0x$reset)" [ $((pc & ~1)) -eq $((0x$reset)) ]
size=$(wc -c <"$ARM/User.bin")
check "image at least 1 KiB (got $size)" [ "$size" -ge 1024 ]

# Other board set-ups: a sub board answering on I2C with a compass, a board
# with the nine-axis sensor and PING inputs, a bare board.
printf '#define MCU_TM4C1233H6PZ\n#define USE_I2C_SLAVE\n#define NIMBUS\n#define ADV_SETUP\n#define SUB_ADRS\t0x34\n#define USE_HMC\n' | crlf "$ARM/Q_Type.h"
build_variant "sub board with compass"
printf '#define MCU_TM4C1233H6PZ\n#define NIMBUS\n#define USE_LCD\n#define PRODUCT "Lumora"\n#define PING_CN7\n#define PING_CN8\n#define CN1_OUT\n#define INIT_CN1  LOW\n#define USE_BNO\n' | crlf "$ARM/Q_Type.h"
build_variant "nine-axis sensor"
printf '#define MCU_TM4C1233H6PZ\n' | crlf "$ARM/Q_Type.h"
build_variant "bare board"

# C code rows may use the C library: formatted text to the PC, the heap.
crlf "$ARM/User.c" <<'SRC'
#include <stdio.h>
#include <stdlib.h>
#include "Q_Main.h"
void user_main(void)
{
    char text[17];
    int *values = malloc(4 * sizeof(int));
    snprintf(text, sizeof text, "A=%d", gV[VAR_A]);
    lcd_putX(1, (ROMC *)text);
    printf("CN3 %d\n", gAD[CN3]);
    free(values);
}
SRC
build_variant "C library in code rows"

# Japanese text in Shift-JIS: a comment ending in a character whose second
# byte is a backslash (0x95 0x5C) must not join the next line, and LCD text
# keeps its bytes (half-width katakana B1 B2 B3).
printf '#include "Q_Main.h"\r\n// \223\256\215\354\225\134\r\nvoid user_main(void)\r\n{\r\n    lcd_putX(1, (ROMC *)"\261\262\263 \203\145");  \t// \225\134\r\n}\r\n' >"$ARM/User.c"
build_variant "Shift-JIS text"
bytes=$(od -A n -t x1 -v "$ARM/User.bin" | tr -d ' \n')
case "$bytes" in
*b1b2b3208365*) pass ;;
*) fail "LCD text bytes kept in the image" ;;
esac

# The runner's way: current folder is the build folder, script by its name;
# a build from another folder by the script's path works the same.
other="$WORK/other dir"
mkdir -p "$other"
cp "$FIXTURES/shapes/User.c" "$FIXTURES/shapes/Q_Type.h" "$other/"
(cd "$other" && sh "$ARM/cltm4c1233.Bat" >err.txt 2>&1)
check "build in a folder away from the kit" [ -s "$other/User.bin" ]

finish
