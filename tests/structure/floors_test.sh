#!/bin/sh
# The floors of the core: each folder of src/core includes only folders on
# lower floors (and, on one floor, only the neighbours named below). A core
# file never includes a view, the CLI or Qt. Usage: floors_test.sh SOURCE_DIR
set -eu
core="$1/src/core"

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

bad=0
report=$(mktemp)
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
done | tee "$report"
if [ -s "$report" ]; then bad=1; fi
rm -f "$report"
if [ "$bad" = 0 ]; then echo "floors: every core include runs down"; fi
exit "$bad"
