#!/bin/sh
# A User.c with mistakes: err.txt names each error as "Error:" with
# "User.c:LINE:" on the right line (compile and link errors alike), the
# script fails and no User.bin is left, not even an old one.
#   sh arm_errors_test.sh KIT_FOLDER
. "$(dirname -- "$0")/lib.sh" "$1"
need arm-none-eabi-gcc

printf '#define MCU_TM4C1233H6PZ\n#define NIMBUS\n' | crlf "$ARM/Q_Type.h"

# expect_error DESCRIPTION LINE TEXT: an error line for User.c line LINE
# that mentions TEXT.
expect_error() {
    if grep -F "Error:" "$ARM/err.txt" | grep -F "User.c:$2:" | grep -q -F -- "$3"; then
        pass
    else
        fail "$1: no 'Error: ... User.c:$2: ...$3' line"
        cat "$ARM/err.txt"
    fi
}

run_failing() { # run_failing DESCRIPTION
    echo "old image" >"$ARM/User.bin"
    (cd "$ARM" && sh cltm4c1233.Bat >err.txt 2>&1)
    rc=$?
    check "$1: non-zero exit status" [ "$rc" -ne 0 ]
    check "$1: no User.bin left" [ ! -e "$ARM/User.bin" ]
}

# Compile errors: an undeclared name on line 7, a missing ';' noticed on line 8.
crlf "$ARM/User.c" <<'SRC'
#include "Q_Main.h"
#include "Q_I2C.h"

void user_main(void)
{
    motor(50, 50);
    speed = 3;
    wait_ms(100)
    motor(0, 0);
}
SRC
run_failing "compile errors"
expect_error "undeclared name" 7 "'speed' undeclared"
expect_error "missing semicolon" 8 "expected ';'"
bad=$(grep -F "Error:" "$ARM/err.txt" | grep -F "User.c:" | grep -c -v -E 'User\.c:[0-9]+:' || true)
check "every User.c error line carries a line number" [ "$bad" -eq 0 ]

# Link errors: a sub-program that was never generated, on line 7.
crlf "$ARM/User.c" <<'SRC'
#include "Q_Main.h"
void user_sub_3(void);

void user_main(void)
{
    motor(50, 50);
    user_sub_3();
}
SRC
run_failing "link errors"
expect_error "missing function" 7 "undefined reference to \`user_sub_3'"

# A type header the program does not compile with (a sensor past CN10 on a
# PIC set-up): the error is still placed in User.c.
printf '#define MCU_2620\n#define NIMBUS\n' | crlf "$ARM/Q_Type.h"
crlf "$ARM/User.c" <<'SRC'
#include "Q_Main.h"
void user_main(void)
{
    if (gAD[CN12] > 100) {
        motor(10, 10);
    }
}
SRC
run_failing "connector the board lacks"
expect_error "connector the board lacks" 4 "CN12"

finish
