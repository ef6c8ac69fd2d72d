#!/usr/bin/env bash
# tools/web.sh [build | serve]: the web page.  `build` compiles it with
# emscripten into build-web/site (static files: any web server can serve
# them) and build-web/pcprograms.html (the page as one file); `serve`
# (./run web) builds it, serves it on localhost (PORT, default 8000, or
# the next free one) and prints the address.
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
        echo "web: emscripten is not installed (Debian: apt-get install emscripten node-acorn)" >&2
        return 1
    fi
    mkdir -p "$BUILD"
    if [ ! -f "$BUILD/Makefile" ]; then
        echo "Setting up the web build in build-web/ (first run only) ..." >&2
        emcmake cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=MinSizeRel -DWERROR=ON \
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

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

serve() {
    build || exit 1
    echo "The page as one file, which runs from the disc: $BUILD/pcprograms.html"
    local port=${PORT:-8000} last
    last=$((port + 20))
    while port_in_use "$port"; do
        port=$((port + 1))
        [ "$port" -le "$last" ] || { echo "web: no free port from ${PORT:-8000} to $last" >&2; exit 1; }
    done
    echo "fretlark, melodeck and vermo: http://localhost:$port/  (Ctrl-C stops the server)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$SITE" >/dev/null 2>&1
}

case "${1:-serve}" in
    build) build ;;
    serve) serve ;;
    *) echo "usage: tools/web.sh [build | serve]" >&2; exit 2 ;;
esac
