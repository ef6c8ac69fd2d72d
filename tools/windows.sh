#!/usr/bin/env bash
# tools/windows.sh [tests]: cross-builds the Windows programs with mingw-w64
# into build-windows/ (warnings as errors), with "tests" their unit tests
# too, and packs the zip and the installer (CPack: ZIP and NSIS64).  Prints
# the two packages' paths (JOBS: the build's jobs, all cores unless set).
# ./run windows and ./test call it.
set -u -o pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
BUILD=$ROOT/build-windows
for tool in x86_64-w64-mingw32-g++-posix makensis; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool here (install: $WINDOWS_PACKAGES)" >&2; exit 1; }
done
# zlib and expat for the reader's books, utf8proc and fribidi for its
# Unicode text; without them those are left out.
libraries=$(cross_libraries windows "$BUILD") || libraries=""
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    # shellcheck disable=SC2086
    configure "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DWERROR=ON \
        $libraries || exit 1
elif [ -n "$libraries" ] && ! grep -q "^FRIBIDI_LIBRARY:.*=$BUILD/libraries/" "$BUILD/CMakeCache.txt"; then
    # shellcheck disable=SC2086
    cmake "$BUILD" $libraries >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log" >&2; exit 1; }
fi
targets=$(program_names | paste -sd " ")
[ "${1:-}" = tests ] && targets="$targets windows_tests"
# shellcheck disable=SC2086
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target $targets >"$BUILD/build.log" 2>&1 || { cat "$BUILD/build.log" >&2; exit 1; }
(cd "$BUILD" && cpack) >"$BUILD/package.log" 2>&1 || { cat "$BUILD/package.log" >&2; exit 1; }
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$BUILD/package.log"
