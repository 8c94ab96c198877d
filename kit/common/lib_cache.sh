# The controller library's objects, kept in the build folder between builds.
#
#   lib_objects NAME KEY TMP BUILD COMPILE SOURCE...
#
# Leaves lib1.o … libN.o (one per SOURCE, in order) and lib1.txt … libN.txt
# (each compile's messages) in TMP. COMPILE is the name of a function the
# build script defines: `COMPILE SOURCE OBJECT` compiles one source to OBJECT
# and prints its messages. The set is kept in BUILD/.libcache/NAME-KEY, where
# KEY sums up what the objects depend on (the kit's sources, the compiler and
# its flags, the type header); a build that finds its key copies the kept set
# (and its messages) instead of compiling. Otherwise every source is compiled
# in parallel, and a complete set replaces whatever was kept before: a failed
# or interrupted compile keeps nothing. Returns non-zero when a compile failed.
lib_objects() {
    lib_name=$1
    lib_key=$2
    lib_tmp=$3
    lib_build=$4
    lib_compile=$5
    shift 5
    lib_cache="$lib_build/.libcache/$lib_name-$lib_key"
    if [ -f "$lib_cache/complete" ]; then
        cp "$lib_cache"/lib*.o "$lib_cache"/lib*.txt "$lib_tmp"/
        return
    fi
    lib_n=0
    lib_jobs=""
    for lib_src in "$@"; do
        lib_n=$((lib_n + 1))
        "$lib_compile" "$lib_src" "$lib_tmp/lib$lib_n.o" >"$lib_tmp/lib$lib_n.txt" 2>&1 &
        lib_jobs="$lib_jobs $!"
    done
    lib_status=0
    for lib_job in $lib_jobs; do wait "$lib_job" || lib_status=1; done
    [ "$lib_status" -eq 0 ] || return 1
    rm -rf "$lib_build/.libcache"
    mkdir -p "$lib_cache.tmp" &&
        cp "$lib_tmp"/lib*.o "$lib_tmp"/lib*.txt "$lib_cache.tmp"/ &&
        : >"$lib_cache.tmp/complete" &&
        mv "$lib_cache.tmp" "$lib_cache" 2>/dev/null
    return 0
}
