#!/bin/sh
# The code library files list exactly the library's functions, with the
# values its headers define, in the library file format: type (first word,
# with the next one after const/volatile), code up to a tab, then value and
# "// comment"; lines of at most 1022 bytes ending in CR LF.
#   sh codelib_test.sh KIT_FOLDER DATA_FOLDER
. "$(dirname -- "$0")/lib.sh" "$1"
DATA=$(CDPATH='' cd -- "$2" && pwd)
INC="$KIT_SRC/common/include"

# parse FILE: one "KIND<TAB>TYPE<TAB>CODE<TAB>VALUE" line per entry
parse() {
    tr -d '\r' <"$1" | awk -F '\n' '
    function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
    {
        line = $0
        if (line == "" || substr(line, 1, 1) == "/" || substr(line, 1, 1) < " ") next
        sp = index(line, " ")
        if (sp == 0) { print "BAD\t\t" line; next }
        type = substr(line, 1, sp); rest = substr(line, sp + 1)
        if (type ~ /const|volatile/) {
            sp = index(rest, " "); type = type substr(rest, 1, sp); rest = substr(rest, sp + 1)
        }
        type = trim(type); sub(/^[ \t]+/, "", rest)
        tab = index(rest, "\t")
        if (tab == 0) { print "BAD\t" type "\t" rest; next }
        code = trim(substr(rest, 1, tab - 1)); rest = substr(rest, tab + 1); sub(/^[ \t]+/, "", rest)
        tab = index(rest, "\t"); value = tab ? substr(rest, 1, tab - 1) : rest
        if (index(value, "//")) { comment = trim(value); value = "" }
        else { value = trim(value); comment = trim(tab ? substr(rest, tab + 1) : "") }
        kind = type ~ /#define/ ? "DEF" : (index(code, "(") ? "FUNC" : "VAR")
        if (code == "" || comment !~ /^\/\//) kind = "BAD"
        print kind "\t" type "\t" code "\t" value
    }'
}

# Functions the headers declare: "type name(...);" lines, names only.
header_functions() {
    cat "$@" | grep -E '^[A-Za-z][A-Za-z_ ]*[ *]+[A-Za-z_0-9]+\(.*\);' |
        sed -E 's/^[A-Za-z][A-Za-z_ ]*[ *]+([A-Za-z_0-9]+)\(.*/\1/' | sort -u
}

check_file() { # check_file LIBFILE HEADERS...
    lib="$DATA/$1"
    shift
    name=$(basename "$lib")
    check "$name exists" [ -s "$lib" ]
    long=$(awk 'length($0) > 1022' "$lib" | wc -l)
    check "$name: lines within 1022 bytes" [ "$long" -eq 0 ]
    nocr=$(grep -c -v "$(printf '\r')\$" "$lib" || true)
    check "$name: CR LF line ends ($nocr without)" [ "$nocr" -eq 0 ]
    parse "$lib" >"$WORK/entries.txt"
    bad=$(grep -c '^BAD' "$WORK/entries.txt" || true)
    check "$name: every line parses ($bad do not)" [ "$bad" -eq 0 ]
    grep '^BAD' "$WORK/entries.txt"
    awk -F '\t' '$1 == "FUNC" { sub(/\(.*/, "", $3); print $3 }' "$WORK/entries.txt" | sort -u >"$WORK/lib_funcs.txt"
    header_functions "$@" | grep -v -x -f "$WORK/omit.txt" >"$WORK/hdr_funcs.txt"
    if cmp -s "$WORK/lib_funcs.txt" "$WORK/hdr_funcs.txt"; then pass; else
        fail "$name: functions differ from the headers (< library file, > headers)"
        diff "$WORK/lib_funcs.txt" "$WORK/hdr_funcs.txt"
    fi
    # every define has the value the header gives
    awk -F '\t' '$1 == "DEF" { print $3 "\t" $4 }' "$WORK/entries.txt" | while IFS="$(printf '\t')" read -r def val; do
        if grep -q -E "^#define $def $val( |\$)" "$INC/q_lib.h" ||
            { [ "$def" = TRUE ] || [ "$def" = FALSE ]; }; then :; else
            echo "FAIL: $name: #define $def $val not in q_lib.h"
            echo x >>"$WORK/deffail.txt"
        fi
    done
    check "$name: define values match q_lib.h" [ ! -s "$WORK/deffail.txt" ]
    rm -f "$WORK/deffail.txt"
    for v in gV gAD gPwm gTmpUint; do
        check "$name: variable $v listed" grep -q -E "^VAR	[^	]*	$v(\[|	)" "$WORK/entries.txt"
    done
    check "$name: gV is volatile int" grep -q -E "^VAR	volatile int	gV\[16\]" "$WORK/entries.txt"
}

: >"$WORK/omit.txt"
check_file C-CodeLibA.Txt "$INC/q_lib.h" "$INC/q_i2c.h" "$INC/q_sio.h" "$INC/Q_RTC.h" "$INC/Q_SD.h"
check "ARM library has CN20" grep -q -E "^DEF	#define	CN20	19" "$WORK/entries.txt"

# PIC boards: ten connectors, no clock or card headers in their programs.
for n in 11 12 13 14 15 16 17 18 19 20; do echo "cn${n}_servo"; done >"$WORK/omit.txt"
check_file C-CodeLib.Txt "$INC/q_lib.h" "$INC/q_i2c.h" "$INC/q_sio.h"
check "PIC library stops at CN10" [ "$(grep -c -E '^DEF	#define	CN1[1-9]' "$WORK/entries.txt")" -eq 0 ]

finish
