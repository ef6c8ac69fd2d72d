#!/usr/bin/env bash
# reproducible.sh BUILD_DIR: the Debian package is the same byte for byte
# when the same sources are built again, in another folder and at another
# time: the programs built anew there with the build's own settings, both
# packed by cpack, the two .deb compared.
set -u
BUILD_DIR=$(cd "${1:?usage: reproducible.sh BUILD_DIR}" && pwd)
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
for tool in dpkg-deb cmake cpack; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool here: not checked"; exit 77; }
done
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt"; }
pack() {   # pack BUILD OUT_DIR
    mkdir -p "$2"
    (cd "$2" && cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2") >"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
}

pack "$BUILD_DIR" "$OUT/first"
# The second build: another folder, the same compiler and options.
AGAIN=$OUT/a-second-build
cmake -S "$SOURCE_DIR" -B "$AGAIN" -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" \
    -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" -DPROGRAM_DIRS="$(cache PROGRAM_DIRS)" \
    -DWERROR="$(cache WERROR)" >"$OUT/configure.log" 2>&1 || { cat "$OUT/configure.log"; exit 1; }
cmake --build "$AGAIN" --target programs -j2 >"$OUT/build.log" 2>&1 || { cat "$OUT/build.log"; exit 1; }
sleep 1   # a second later: a time stamp of the packing would differ
pack "$AGAIN" "$OUT/second"

first=("$OUT"/first/*.deb) second=("$OUT"/second/*.deb)
[ -f "${first[0]}" ] && [ -f "${second[0]}" ] || { echo "cpack made no .deb"; exit 1; }
if ! cmp -s "${first[0]}" "${second[0]}"; then
    echo "FAIL: two builds give different packages:"
    diff <(dpkg-deb -c "${first[0]}") <(dpkg-deb -c "${second[0]}")
    for deb in "${first[0]}" "${second[0]}"; do
        dpkg-deb -x "$deb" "$deb.files"
    done
    diff -r "${first[0]}.files" "${second[0]}.files"
    exit 1
fi
echo "$(basename "${first[0]}"): the same from two builds"
