#!/bin/sh
# Without a PIC18 C compiler every PIC build script writes one error line
# naming what is missing to standard output (the only stream the build sends
# to err.txt), exits non-zero and leaves no User.Hex, not even an old one.
# The tools are hidden by a PATH that holds only the basic commands, so the
# test means the same whether or not sdcc is installed here.
#   sh pic_missing_test.sh KIT_FOLDER
. "$(dirname -- "$0")/lib.sh" "$1"

bin="$WORK/bin"
mkdir -p "$bin"
for tool in sh dirname rm mktemp cat sed cp mv wc head tr; do
    path=$(command -v "$tool") && ln -s "$path" "$bin/$tool"
done

printf '#define MCU_2620\n#define NIMBUS\n' | crlf "$PIC/Q_Type.h"
printf '#define MCU_2620\n#define NIMBUS\n#define ADV_SETUP\n#define SUB_ADRS\t0x30\n' | crlf "$PIC/Slv/Qs_Type.h"
printf '#include "Q_Main.h"\nvoid user_main(void)\n{\n    motor(10, 10);\n}\n' | crlf "$PIC/User.c"
printf '#include "Qs_Main.h"\nvoid user_main(void)\n{\n    motor(10, 10);\n}\n' | crlf "$PIC/Slv/User.c"

# script, folder it runs in, chip named in the message
for case in "cl2620.Bat|.|18F2620" "cl2520.Bat|.|18F2520" \
    "cl2620s.Bat|Slv|18F2620" "cl2520s.Bat|Slv|18F2520"; do
    script=${case%%|*}
    rest=${case#*|}
    dir="$PIC/${rest%%|*}"
    chip=${rest#*|}
    echo "old image" >"$dir/User.Hex"
    (cd "$dir" && PATH="$bin" sh "$script" >err.txt 2>stderr.txt)
    rc=$?
    want="Error: no PIC18 C compiler found (need sdcc with the pic16 port and gputils for the $chip)"
    check "$script: non-zero exit status" [ "$rc" -ne 0 ]
    check "$script: no User.Hex" [ ! -e "$dir/User.Hex" ]
    check "$script: one line in err.txt" [ "$(wc -l <"$dir/err.txt")" -eq 1 ]
    check "$script: the line names the compiler ($(cat "$dir/err.txt"))" [ "$(cat "$dir/err.txt")" = "$want" ]
    check "$script: nothing on standard error" [ ! -s "$dir/stderr.txt" ]
done

# A compiler that answers but a kit without the PIC18 back end: one line
# saying so, still no User.Hex.
for tool in sdcc gpasm gplink; do
    printf '#!/bin/sh\nexit 0\n' >"$bin/$tool"
    chmod +x "$bin/$tool"
done
echo "old image" >"$PIC/User.Hex"
(cd "$PIC" && PATH="$bin" sh cl2620.Bat >err.txt 2>stderr.txt)
rc=$?
check "no back end: non-zero exit status" [ "$rc" -ne 0 ]
check "no back end: no User.Hex" [ ! -e "$PIC/User.Hex" ]
msg=$(cat "$PIC/err.txt")
check "no back end: one line" [ "$(wc -l <"$PIC/err.txt")" -eq 1 ]
case "$msg" in
"Error: the PIC18 back end of the controller library is not in this kit"*) pass ;;
*) fail "no back end: message ($msg)" ;;
esac

finish
