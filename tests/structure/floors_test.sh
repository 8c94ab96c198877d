#!/bin/sh
# The floors of the core and of the views: each folder of src/core and of
# src/ui includes only folders on lower floors of its own target (and, on one
# floor, only the neighbours named below). A core file never includes a view,
# the CLI or Qt; a view never includes the CLI. Usage: floors_test.sh SOURCE_DIR
set -eu
core="$1/src/core"
ui="$1/src/ui"

floor() {
    case "$1" in
        support) echo 0 ;;
        model) echo 1 ;;
        context) echo 2 ;;
        document) echo 3 ;;
        editor | dialogs | codegen | serial | download | tools | simulation) echo 4 ;;
        app) echo 5 ;;
        *) echo 99 ;;
    esac
}

# Neighbours on one floor that one truly uses: the robot tools and the
# download talk over the serial link; the simulation runs the generated C.
lateral_ok() {
    case "$1>$2" in
        "tools>serial" | "download>serial" | "simulation>codegen") return 0 ;;
        *) return 1 ;;
    esac
}

# The floors of the views: shared view helpers at the bottom, the windows and
# dialogs of each part above them, the main window on top.
ui_floor() {
    case "$1" in
        common) echo 0 ;;
        dialogs | editor | build | download | serial | tools | print | language | simulation) echo 1 ;;
        app) echo 2 ;;
        *) echo 99 ;;
    esac
}

# Neighbours on one ui floor that one truly uses: the code library writes
# into the program window's text and the command dialogs open beside their
# row; the download and sensor graph windows open the communication settings.
ui_lateral_ok() {
    case "$1>$2" in
        "dialogs>editor" | "download>serial" | "tools>serial") return 0 ;;
        *) return 1 ;;
    esac
}

bad=0
report=$(mktemp)
{
for dir in "$core"/*/; do
    name=$(basename "$dir")
    own=$(floor "$name")
    if [ "$own" = 99 ]; then
        echo "src/core/$name: a folder with no floor (add it to tests/structure/floors_test.sh)"
        bad=1
        continue
    fi
    for file in $(find "$dir" -name '*.h' -o -name '*.cpp' | sort); do
        rel=${file#"$1"/}
        grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
            case "$line" in
                *'"core/'*)
                    target=$(echo "$line" | sed 's|.*"core/\([^/"]*\)/.*|\1|')
                    [ "$target" = "$name" ] && continue
                    other=$(floor "$target")
                    if [ "$other" -lt "$own" ]; then continue; fi
                    if [ "$other" -eq "$own" ] && lateral_ok "$name" "$target"; then continue; fi
                    echo "$rel:${line%%:*}: $name (floor $own) includes $target (floor $other)"
                    ;;
                *'"ui/'* | *'"cli/'* | *'<Q'*)
                    echo "$rel:${line%%:*}: the core includes a view, the CLI or Qt"
                    ;;
                *'"'*)
                    echo "$rel:${line%%:*}: include paths in the core start with core/"
                    ;;
            esac
        done
    done
done

# Folders without C++ sources (resources/) include nothing and need no floor.
for dir in "$ui"/*/; do
    name=$(basename "$dir")
    files=$(find "$dir" -name '*.h' -o -name '*.cpp' | sort)
    [ -z "$files" ] && continue
    own=$(ui_floor "$name")
    if [ "$own" = 99 ]; then
        echo "src/ui/$name: a folder with no floor (add it to tests/structure/floors_test.sh)"
        continue
    fi
    for file in $files; do
        rel=${file#"$1"/}
        grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
            case "$line" in
                *'"ui/'*)
                    target=$(echo "$line" | sed 's|.*"ui/\([^/"]*\)/.*|\1|')
                    [ "$target" = "$name" ] && continue
                    other=$(ui_floor "$target")
                    if [ "$other" -lt "$own" ]; then continue; fi
                    if [ "$other" -eq "$own" ] && ui_lateral_ok "$name" "$target"; then continue; fi
                    echo "$rel:${line%%:*}: ui/$name (floor $own) includes ui/$target (floor $other)"
                    ;;
                *'"core/'*) ;;
                *'"cli/'*)
                    echo "$rel:${line%%:*}: a view includes the CLI"
                    ;;
                *'"'*)
                    echo "$rel:${line%%:*}: include paths in the ui start with ui/ or core/"
                    ;;
            esac
        done
    done
done
} | tee "$report"
if [ -s "$report" ]; then bad=1; fi
rm -f "$report"
if [ "$bad" = 0 ]; then echo "floors: every core and ui include runs down"; fi
exit "$bad"
