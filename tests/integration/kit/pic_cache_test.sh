#!/bin/sh
# The PIC build keeps the controller library's objects in the build folder:
# a second build compiles only User.c and makes the same User.Hex; a changed
# type header compiles the library again; a library compile that fails keeps
# nothing, so the next build compiles it again. A stand-in sdcc (this kit has
# no PIC18 back end of its own, and sdcc need not be installed) records each
# compile and writes objects that name their source.
#   sh pic_cache_test.sh KIT_FOLDER
. "$(dirname -- "$0")/lib.sh" "$1"

bin="$WORK/bin"
mkdir -p "$bin" "$PIC/lib"
calls="$WORK/calls.txt"
: >"$calls"
cat >"$bin/sdcc" <<SDCC
#!/bin/sh
# sdcc -mpic16 -pCHIP --use-non-free [-D..] [-I..] -c SRC -o OUT  |  -o OUT OBJ...
[ "\$1" = --version ] && { echo "stand-in sdcc 1"; exit 0; }
src="" out=""
while [ \$# -gt 0 ]; do
    case "\$1" in
    -c) src=\$2; shift ;;
    -o) out=\$2; shift; : >"\$out" ;;
    -*) ;;
    *) cat "\$1" >>"\$out" ;;  # linking: the objects, in order
    esac
    shift
done
if [ -n "\$src" ]; then
    echo "compile \${src##*/}" >>"$calls"
    case "\$src" in *q_proto.c) [ -n "\${FAIL_PROTO:-}" ] && { echo "q_proto.c:1: error 1: broken"; exit 1; } ;; esac
    echo "object of \${src##*/}" >"\$out"
fi
SDCC
printf '#!/bin/sh\nexit 0\n' >"$bin/gpasm"
cp "$bin/gpasm" "$bin/gplink"
chmod +x "$bin/sdcc" "$bin/gpasm" "$bin/gplink"
echo "/* the PIC18 back end */" >"$PIC/lib/q_port_pic18.c"
printf '#define MCU_2620\n#define NIMBUS\n' | crlf "$PIC/Q_Type.h"
printf '#include "Q_Main.h"\nvoid user_main(void)\n{\n    motor(10, 10);\n}\n' | crlf "$PIC/User.c"

build() { (cd "$PIC" && PATH="$bin:$PATH" sh cl2620.Bat >err.txt 2>&1); }
library_compiles() { grep -c -v -e "compile User.c" -e "compile probe.c" "$calls"; }

build
rc=$?
check "first build succeeds ($(cat "$PIC/err.txt"))" [ "$rc" -eq 0 ]
check "first build compiles the library" [ "$(library_compiles)" -eq 3 ]
first=$(cat "$PIC/User.Hex")
check "the image holds User.c and the library" [ "$first" = "$(printf 'object of User.c\nobject of q_core.c\nobject of q_proto.c\nobject of q_port_pic18.c')" ]

: >"$calls"
build
rc=$?
check "second build succeeds" [ "$rc" -eq 0 ]
check "second build compiles User.c only" [ "$(library_compiles)" -eq 0 ]
check "second build compiles User.c" [ "$(grep -c "compile User.c" "$calls")" -eq 1 ]
check "the same image" [ "$(cat "$PIC/User.Hex")" = "$first" ]

: >"$calls"
printf '#define MCU_2620\n#define PELTA\n' | crlf "$PIC/Q_Type.h"
build
check "a new type header compiles the library again" [ "$(library_compiles)" -eq 3 ]

: >"$calls"
printf '#define MCU_2620\n#define NIMBUS\n' | crlf "$PIC/Q_Type.h"
(cd "$PIC" && FAIL_PROTO=1 PATH="$bin:$PATH" sh cl2620.Bat >err.txt 2>&1)
rc=$?
check "a failed library compile fails the build" [ "$rc" -ne 0 ]
check "its message is in err.txt" grep -q "Error: q_proto.c:1: broken" "$PIC/err.txt"
check "and no image is left" [ ! -e "$PIC/User.Hex" ]
: >"$calls"
build
check "after a failure the library is compiled again" [ "$(library_compiles)" -eq 3 ]
check "and the image is whole again" [ "$(cat "$PIC/User.Hex")" = "$first" ]

finish
