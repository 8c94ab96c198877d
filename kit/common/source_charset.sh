# Sourced by the kit's build scripts.
# source_charset FILE: prints the compiler options for reading FILE.
#
# User.c is 8-bit text in the system's code page. Japanese text (Shift-JIS)
# has characters whose second byte is a backslash, which would join a //
# comment to the next line: such a file is read as CP932, and its strings
# keep their bytes (LCD characters). ASCII and UTF-8 files need nothing.
source_charset() {
    if command -v iconv >/dev/null 2>&1 &&
        ! iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1 &&
        iconv -f CP932 -t UTF-8 "$1" >/dev/null 2>&1; then
        echo "-finput-charset=CP932 -fexec-charset=CP932"
    fi
}
