#!/usr/bin/env bash
# tools/web.sh [build | serve]: the web page.  `build` compiles it with
# emscripten into build-web/site (static files: any web server can serve
# them) and build-web/pcprograms.html (the page as one file); `serve`
# (./run web) builds it, serves it on 127.0.0.1 with tools/web_server.py
# (PORT, default 8000, or the next free one) and prints the address it
# binds.
set -u -o pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/setup.sh"
BUILD=$ROOT/build-web
SITE=$BUILD/site
# Debian's emscripten finds its acorn among the system's node modules.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

build() {
    ensure_packages web || return 1
    if ! command -v emcmake >/dev/null 2>&1; then
        echo "web: emscripten is not installed (Debian: apt-get install --no-install-recommends emscripten node-acorn)" >&2
        return 1
    fi
    mkdir -p "$BUILD"
    # zlib and expat for the reader's books, utf8proc and fribidi for its
    # Unicode text; without them those are left out.
    local libraries
    libraries=$(cross_libraries web "$BUILD") || libraries=""
    if [ -f "$BUILD/Makefile" ] && [ -n "$libraries" ] && ! grep -q "^FRIBIDI_LIBRARY:.*=$BUILD/libraries/" "$BUILD/CMakeCache.txt"; then
        rm -f "$BUILD/Makefile"   # set up again, with them
    fi
    if [ ! -f "$BUILD/Makefile" ]; then
        echo "Setting up the web build in build-web/ (first run only) ..." >&2
        # shellcheck disable=SC2086
        emcmake cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=MinSizeRel -DWERROR=ON $libraries \
            >"$BUILD/configure.log" 2>&1 || {
            cat "$BUILD/configure.log" >&2
            return 1
        }
    fi
    cmake --build "$BUILD" -j"${WEB_JOBS:-6}" >"$BUILD/build.log" 2>&1 || {
        cat "$BUILD/build.log" >&2
        echo "web: the build failed" >&2
        return 1
    }
}

# PORT: 1-65535, else a message and status 2 (before anything is built).
valid_port() { [[ $1 =~ ^[0-9]{1,5}$ ]] && [ $((10#$1)) -ge 1 ] && [ $((10#$1)) -le 65535 ]; }

serve() {
    local port=${PORT:-8000}
    valid_port "$port" || { echo "web: PORT must be a number from 1 to 65535, not \"$port\"" >&2; exit 2; }
    build || exit 1
    echo "The page as one file, which runs from the disc: $BUILD/pcprograms.html"
    # The server prints the address it has bound (the next free port when
    # PORT is taken), then serves until Ctrl-C.
    # shellcheck disable=SC2046
    echo "$(program_words $(program_names)) (Ctrl-C stops the server):"
    exec python3 "$ROOT/tools/web_server.py" "$SITE" "$((10#$port))"
}

case "${1:-serve}" in
    build) build ;;
    serve) serve ;;
    *) echo "usage: tools/web.sh [build | serve]" >&2; exit 2 ;;
esac
