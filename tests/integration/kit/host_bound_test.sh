#!/bin/sh
# A program that never ends is stopped: after N calls (default 10000) with a
# last line "stop calls N", or, when its loop calls nothing, after the time
# limit with "stop time".
#   sh host_bound_test.sh KIT_FOLDER
. "$(dirname -- "$0")/lib.sh" "$1"
need cc

prog="$WORK/prog"
mkdir -p "$prog"
printf '#define MCU_TM4C1233H6PZ\n#define NIMBUS\n' | crlf "$prog/Q_Type.h"
crlf "$prog/User.c" <<'SRC'
#include "Q_Main.h"
void user_main(void)
{
    if (gV[VAR_P] == 0) {
        while (TRUE) {
            motor(30, 30);
            wait_ms(100);
        }
    }
    while (TRUE) {
        gV[VAR_A] = gV[VAR_A] + 1;
    }
}
SRC
sh "$BUILD/host/build-host.sh" "$prog" || fail "host build"

# run_bound DESCRIPTION EXPECTED_STATUS EXPECTED_LINES LAST_LINE ARGS...
run_bound() {
    what="$1" want_rc="$2" want_lines="$3" want_last="$4"
    shift 4
    "$prog/user_host" "$@" >"$WORK/trace.txt"
    rc=$?
    lines=$(wc -l <"$WORK/trace.txt")
    last=$(tail -n 1 "$WORK/trace.txt")
    check "$what: exit status $want_rc (got $rc)" [ "$rc" -eq "$want_rc" ]
    check "$what: $want_lines lines (got $lines)" [ "$lines" -eq "$want_lines" ]
    check "$what: last line '$want_last' (got '$last')" [ "$last" = "$want_last" ]
}

run_bound "default limit" 3 10001 "stop calls 10000"
run_bound "limit 7" 3 8 "stop calls 7" --max-calls 7
FLOWTILE_HOST_MAX_CALLS=50 run_bound "limit from the environment" 3 51 "stop calls 50"
run_bound "loop without calls" 4 1 "stop time" --var P=1 --max-seconds 1

# The calls before the stop are the loop's, in order.
"$prog/user_host" --max-calls 4 >"$WORK/trace.txt"
printf 'motor 30 30\nwait_ms 100\nmotor 30 30\nwait_ms 100\nstop calls 4\n' >"$WORK/expected.txt"
check "trace up to the limit" cmp -s "$WORK/expected.txt" "$WORK/trace.txt"

finish
