#!/usr/bin/env bash
# tools/pictures.sh: regenerates the README's pictures of the programs,
# docs/pictures/NAME.svg, each from its "picture" keys in cmake/programs.list
# (a program with a sample runs on it), from headless runs on the virtual platform
# (the same screens every time: the virtual clock moves only with the keys).
set -u -o pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
BUILD=$ROOT/build
OUT=$ROOT/docs/pictures

ensure_packages || exit 1
configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
cmake --build "$BUILD" --target headless -j"$(nproc)" >"$BUILD/pictures-build.log" 2>&1 || {
    cat "$BUILD/pictures-build.log" >&2
    exit 1
}
mkdir -p "$OUT"

# picture NAME PROGRAM KEYS SETTLE [OPTIONS]: the screen SETTLE ms after the
# last key.  A run that is still going at the end (124) is what we want.
picture() {
    local name=$1 program=$2 keys=$3 settle=$4
    shift 4
    "$BUILD/bin/headless" "$program" --keys "$keys" --settle "$settle" --svg "$OUT/$name.svg" "$@"
    local rc=$?
    if [ $rc -ne 0 ] && [ $rc -ne 124 ]; then
        echo "pictures: $name: headless ended with $rc" >&2
        exit 1
    fi
    echo "docs/pictures/$name.svg"
}

for prog in $(program_names); do
    keys=$(program_field "$prog" picture)
    [ -n "$keys" ] || continue
    sample=$(program_field "$prog" sample)
    picture "$prog" "$prog" "$keys" "$(program_field "$prog" picture_settle)" ${sample:+--dir "$ROOT/$sample"}
done
