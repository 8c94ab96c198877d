# Shared by the kit tests: a copy of the kit in a fresh temporary folder whose
# path holds a space (as a user's portable folder may), and small checks.
#   . lib.sh KIT_SOURCE_FOLDER
set -u

KIT_SRC=$(CDPATH='' cd -- "$1" && pwd)
FIXTURES=$(CDPATH='' cd -- "$(dirname -- "$0")/fixtures" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kit test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
BUILD="$WORK/Flow tile/Build"
mkdir -p "$BUILD"
cp -R "$KIT_SRC/." "$BUILD/"
ARM="$BUILD/ARM/Build_V2.0.0"
PIC="$BUILD/PIC/Build_V130515"

FAILS=0
PASSES=0

pass() { PASSES=$((PASSES + 1)); }
fail() {
    echo "FAIL: $*"
    FAILS=$((FAILS + 1))
}
check() { # check DESCRIPTION COMMAND...
    what="$1"
    shift
    if "$@"; then pass; else fail "$what"; fi
}
# Lines of a file that contain a fixed text, counted.
count_lines() { grep -c -F -- "$2" "$1" 2>/dev/null || true; }

# Skip (ctest SKIP_RETURN_CODE) when a tool is missing.
need() {
    command -v "$1" >/dev/null 2>&1 || {
        echo "SKIP: $1 not installed"
        exit 77
    }
}

finish() {
    echo "$PASSES passed, $FAILS failed"
    [ "$FAILS" -eq 0 ]
}

# Writes a file with CR LF line ends, as the system writes User.c and the
# type header: crlf FILE <<EOF ... EOF
crlf() { sed 's/$/\r/' >"$1"; }
# in_range VALUE LOW HIGH: LOW <= VALUE <= HIGH
in_range() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }
