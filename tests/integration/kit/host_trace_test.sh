#!/bin/sh
# The host back end runs a generated-style User.c and traces its calls: a For
# of 3 around a motor row calls motor three times, a Wait on variable C waits
# gV[2] ms of virtual time (seen by the timer), sensors and sub boards read
# what the test set, and a PIC sub-board program builds with Qs_Type.h.
#   sh host_trace_test.sh KIT_FOLDER
. "$(dirname -- "$0")/lib.sh" "$1"
need cc

prog="$WORK/prog"
mkdir -p "$prog"
printf '#define MCU_TM4C1233H6PZ\n#define NIMBUS\n#define CN9_OUT\n#define INIT_CN9  LOW\n' | crlf "$prog/Q_Type.h"
crlf "$prog/User.c" <<'SRC'
#include "Q_Main.h"
#include "Q_I2C.h"
#include "Q_SIO.h"
#include "Q_SD.h"
#include "Q_RTC.h"
//--------------------------------------------------------------------------------
// Program Name : Main.C
//--------------------------------------------------------------------------------
void user_main(void)
{
    int n1;
    for (n1 = 0; n1 < 3; n1++) {
        motor(50, 50);
    }
    clr_timer(0);
    wait_ms((UINT)gV[2]);
    if (get_timer(T1) < 1500L) {
        set_Led(0, LED_ON);
    }
    if (gAD[CN3] > 2047) {
        set_Lat(8, HIGH);
    } else {
        set_Lat(8, LOW);
    }
    gV[VAR_A] = sub_io_get_sensor(2, CN4) + get_ping(CN9);
    lcd_puts_var1(1, VAR_A);
    gPwm[0] = 0x32 | 0x80;
    gPwm[1] = gV[VAR_A] < 0 ? (gV[VAR_A] * -1) | 0x80 : gV[VAR_A];
    pwm_out();
    three_ch_motor(50, 0, 30);
    cn7_servo(1500);
}
//--------------------------------------------------------------------------------
SRC
sh "$BUILD/host/build-host.sh" -Werror "$prog" >"$WORK/build.txt" 2>&1
check "host build without warnings" [ -x "$prog/user_host" ]
cat "$WORK/build.txt"

"$prog/user_host" --var C=1200 --ad 3=3000 --ping 9=150 --sub 2:sensor:4=7 >"$WORK/trace.txt"
check "run ends normally" [ $? -eq 0 ]
cat >"$WORK/expected.txt" <<'TRACE'
motor 50 50
motor 50 50
motor 50 50
clr_timer 0
wait_ms 1200
get_timer 0 = 1200
set_Led 0 1
set_Lat 8 1
sub_io_get_sensor 2 3 = 7
get_ping 8 = 150
lcd_puts_var1 1 0
pwm_out B2 9D 00 00 00 00
three_ch_motor 50 0 30
cn7_servo 1500
end
TRACE
if diff "$WORK/expected.txt" "$WORK/trace.txt" >"$WORK/diff.txt"; then pass; else
    fail "trace differs"
    cat "$WORK/diff.txt"
fi

# The same program with other readings takes the other branches.
"$prog/user_host" --var C=2000 --ad 3=100 --trace "$WORK/trace2.txt" >/dev/null
check "--trace writes the file" [ -s "$WORK/trace2.txt" ]
check "a longer wait misses the timer test" [ "$(count_lines "$WORK/trace2.txt" "set_Led")" -eq 0 ]
check "a low reading sets the output LOW" [ "$(count_lines "$WORK/trace2.txt" "set_Lat 8 0")" -eq 1 ]

# Bad options are refused.
"$prog/user_host" --var Q=1 >/dev/null 2>&1
check "unknown variable refused" [ $? -eq 2 ]

# A PIC sub board: its own type header and include names.
sub="$WORK/Slv"
mkdir -p "$sub"
printf '#define MCU_2620\n#define KS5X\n#define ADV_SETUP\n#define SUB_ADRS\t0x34\n' | crlf "$sub/Qs_Type.h"
crlf "$sub/User.c" <<'SRC'
#include "Qs_Main.h"
#include "Qs_I2C.h"
#include "Qs_SIO.h"
void user_main(void)
{
    if (gAD[CN10] > 511) {
        motor(gV[VAR_A], 20);
    }
}
SRC
sh "$BUILD/host/build-host.sh" -Werror "$sub" >"$WORK/build.txt" 2>&1
check "PIC sub-board build" [ -x "$sub/user_host" ]
cat "$WORK/build.txt"
out=$("$sub/user_host" --ad 10=600 --var A=-20)
check "PIC sub-board trace ($out)" [ "$out" = "motor -20 20
end" ]

# Every call shape of generated code compiles on the PC without a warning
# and runs to its end.
shapes="$WORK/shapes"
mkdir -p "$shapes"
cp "$FIXTURES/shapes/User.c" "$FIXTURES/shapes/Q_Type.h" "$shapes/"
sh "$BUILD/host/build-host.sh" -Werror "$shapes" >"$WORK/build.txt" 2>&1
check "every call shape builds on the PC" [ -x "$shapes/user_host" ]
cat "$WORK/build.txt"
"$shapes/user_host" >"$WORK/trace.txt"
check "every call shape runs to its end" [ "$(tail -n 1 "$WORK/trace.txt")" = "end" ]

finish
