# Sourced by ./run and ./test: makes sure the build packages are installed
# (as root with apt-get; otherwise prints the command to run) and configures
# the build folder given as $1 with the CMake options that follow.
# RUN_PACKAGES build and run the programs (./run); PACKAGE_PACKAGES build
# their Debian package on top (./run package: dpkg-shlibdeps finds its
# dependencies, in the files that `file` tells are binaries); TEST_PACKAGES
# are what ./test needs on top, the package's checkers among them.  clang
# and its runtime libraries (libFuzzer, the sanitizers) build the fuzz
# targets; the unversioned names follow the release's clang.  devscripts
# brings hardening-check, which checks the built binaries' hardening;
# man-db's lexgrog reads the manual pages' NAME lines as whatis does.
# Packages are installed without what they only recommend (hundreds more,
# a desktop's services among them): what the tests need is named here.
# zlib and expat read the reader's EPUBs.
# utf8proc (normalisation, widths, case folding) and fribidi (right-to-left
# order) show UTF-8 books in every script.
RUN_PACKAGES="g++ cmake make pkg-config libncurses-dev libasound2-dev zlib1g-dev libexpat1-dev
    libutf8proc-dev libfribidi-dev"
PACKAGE_PACKAGES="dpkg-dev file"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev tmux groff-base clang libclang-rt-dev
    $PACKAGE_PACKAGES lintian desktop-file-utils libvterm-dev devscripts man-db"
# The web page (./run web): emscripten and the static server; ./test also
# runs the page in chromium (chromium-driver: its automation side) with
# playwright-core from npm, and the canvas's font (DejaVu Sans Mono).
# Debian's nodejs comes without npm; a nodejs that brings its own (and
# conflicts with Debian's npm) needs no package.  dpkg-dev unpacks the
# Debian source packages of the libraries that the page's build and the
# Windows build compile themselves (cross_libraries).
WEB_PACKAGES="emscripten node-acorn python3 dpkg-dev"
TEST_PACKAGES="$TEST_PACKAGES $WEB_PACKAGES chromium chromium-driver fonts-dejavu-core"
command -v npm >/dev/null 2>&1 || TEST_PACKAGES="$TEST_PACKAGES npm"
# The Windows programs (./run windows): mingw-w64's compiler with POSIX
# threads, NSIS for the installer (CPack writes the zip itself), python3
# and rsvg-convert for the programs' icons; ./test
# builds their unit tests with GoogleTest's sources and runs everything
# under wine (64-bit: wine64, with the `wine` command, which it only
# recommends).
WINDOWS_PACKAGES="cmake make g++-mingw-w64-x86-64-posix nsis python3 librsvg2-bin libz-mingw-w64-dev dpkg-dev"
TEST_PACKAGES="$TEST_PACKAGES $WINDOWS_PACKAGES googletest wine64 wine"
PACKAGES=$RUN_PACKAGES

missing_packages() {
    local missing="" installed
    # One query for all: the names of those installed, a line each.
    installed=$'\n'$(dpkg-query -W -f='${Package} ${Status}\n' $PACKAGES 2>/dev/null |
        sed -n 's/^\([^ ]*\) install ok installed$/\1/p')$'\n'
    for p in $PACKAGES; do
        [[ "$installed" == *$'\n'"$p"$'\n'* ]] || missing="$missing $p"
    done
    echo "$missing"
}

# ensure_packages [test | package | web | windows]: the run packages, and
# with "test" or "package" those ones too; "web" the web page's and CMake
# to build it, "windows" the cross-compiler's and NSIS.
ensure_packages() {
    PACKAGES=$RUN_PACKAGES
    [ "${1:-}" = test ] && PACKAGES="$RUN_PACKAGES $TEST_PACKAGES"
    [ "${1:-}" = package ] && PACKAGES="$RUN_PACKAGES $PACKAGE_PACKAGES"
    [ "${1:-}" = web ] && PACKAGES="cmake make $WEB_PACKAGES"
    [ "${1:-}" = windows ] && PACKAGES="$WINDOWS_PACKAGES"
    command -v dpkg-query >/dev/null 2>&1 || return 0   # not Debian: trust the host
    local missing
    missing=$(missing_packages)
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" = 0 ]; then
        # A line per step; apt's own output goes to a log, shown on failure.
        local log
        log=$(mktemp) || return 1
        export DEBIAN_FRONTEND=noninteractive
        echo "Updating the package lists ..." >&2
        if apt-get update -qq >"$log" 2>&1; then
            echo "Installing build packages:$missing" >&2
            apt-get install -y -qq --no-install-recommends $missing >"$log" 2>&1
        fi || {
            tail -n 30 "$log" >&2
            rm -f "$log"
            echo "apt-get could not install:$missing" >&2
            return 1
        }
        rm -f "$log"
    else
        echo "These build packages are missing:$missing" >&2
        echo "Install them with:  sudo apt-get install -y --no-install-recommends$missing" >&2
        return 1
    fi
}

configure() {
    local dir=$1
    shift
    mkdir -p "$dir"
    cmake -S "$ROOT" -B "$dir" -DPROGRAM_DIRS="$(program_folders | paste -sd ';')" "$@" \
        >"$dir/configure.log" 2>&1 || {
        cat "$dir/configure.log" >&2
        return 1
    }
}

# The clang++ that can link a libFuzzer target under both sanitizers, or
# nothing when the host has none.
fuzz_compiler() {
    local cxx probe
    cxx=$(command -v clang++) || return 1
    probe=$(mktemp -d) || return 1
    printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
        'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
        >"$probe/probe.cpp"
    if "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
        echo "$cxx"
    else
        cxx=""
    fi
    rm -rf "$probe"
    [ -n "$cxx" ]
}

# source_package NAME DIR: Debian's source package NAME, unpacked with its
# patches into DIR/NAME (once).  apt reads an apt source list and keeps a
# state of this script's own in DIR/apt: the system's sources (their
# deb-src twins, made from the system's own lists) are never changed.
source_package() {
    local name=$1 dir
    dir=$(mkdir -p "$2" && cd "$2" && pwd) || return 1
    local apt=$dir/apt
    [ -d "$dir/$name" ] && return 0
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
    : >"$apt/sources.list"
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"$apt/sources.list"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
    done
    local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)")
    if [ ! -f "$apt/updated" ]; then
        apt-get "${opts[@]}" update >"$apt/update.log" 2>&1 || {
            cat "$apt/update.log" >&2
            echo "apt-get could not read the source package lists (deb-src)" >&2
            return 1
        }
        touch "$apt/updated"
    fi
    local fetch=$dir/$name.fetch
    rm -rf "$fetch"
    mkdir -p "$fetch"
    (cd "$fetch" && apt-get "${opts[@]}" source "$name") >"$fetch.log" 2>&1 || {
        cat "$fetch.log" >&2
        echo "apt-get could not fetch the source package $name" >&2
        return 1
    }
    local tree
    tree=$(find "$fetch" -mindepth 1 -maxdepth 1 -type d | head -1)
    [ -n "$tree" ] && mv "$tree" "$dir/$name" && rm -rf "$fetch"
}

# cross_libraries windows|web BUILD: zlib and expat for the Windows build
# (zlib from libz-mingw-w64-dev) or the page's (both), and utf8proc and
# fribidi for both, the ones missing built from Debian's source packages
# into BUILD/libraries; prints the CMake options that name them.
cross_libraries() {
    local host=$1 dir
    dir=$(mkdir -p "$2/libraries" && cd "$2/libraries" && pwd) || return 1
    local prefix=$dir/$host
    local expat_opts=(-DCMAKE_BUILD_TYPE=Release -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF -DEXPAT_SHARED_LIBS=OFF
        -DCMAKE_INSTALL_PREFIX="$prefix")
    if [ ! -f "$prefix/lib/libexpat.a" ]; then
        source_package expat "$dir" || return 1
        local cmake_run=(cmake)
        [ "$host" = web ] && cmake_run=(emcmake cmake)
        [ "$host" = windows ] && expat_opts+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake")
        # Debian's security patches test XML_DTD for 1, which its own build
        # defines it to and expat's CMake leaves empty.
        { "${cmake_run[@]}" -S "$dir/expat/expat" -B "$dir/expat-$host" "${expat_opts[@]}" &&
            sed -i 's/^#define XML_DTD *$/#define XML_DTD 1/' "$dir/expat-$host/expat_config.h" &&
            cmake --build "$dir/expat-$host" -j4 && cmake --install "$dir/expat-$host"; } \
            >"$dir/expat-$host.log" 2>&1 || {
            cat "$dir/expat-$host.log" >&2
            echo "expat could not be built for $host" >&2
            return 1
        }
    fi
    local zlib_include=/usr/x86_64-w64-mingw32/include zlib_library=/usr/x86_64-w64-mingw32/lib/libz.a
    if [ "$host" = web ]; then
        zlib_include=$prefix/include zlib_library=$prefix/lib/libz.a
        if [ ! -f "$zlib_library" ]; then
            source_package zlib "$dir" || return 1
            rm -rf "$dir/zlib-web"
            cp -r "$dir/zlib" "$dir/zlib-web"
            (cd "$dir/zlib-web" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j4 libz.a &&
                emmake make install) >"$dir/zlib-web.log" 2>&1 || {
                cat "$dir/zlib-web.log" >&2
                echo "zlib could not be built for the page" >&2
                return 1
            }
        fi
    fi
    echo "-DZLIB_INCLUDE_DIR=$zlib_include -DZLIB_LIBRARY=$zlib_library" \
        "-DEXPAT_INCLUDE_DIR=$prefix/include -DEXPAT_LIBRARY=$prefix/lib/libexpat.a"
    # Without them the books are still read, in code page 437's glyphs.
    unicode_libraries "$host" "$dir" &&
        echo "-DUTF8PROC_INCLUDE_DIR=$prefix/include -DUTF8PROC_LIBRARY=$prefix/lib/libutf8proc.a" \
            "-DFRIBIDI_INCLUDE_DIR=$prefix/include/fribidi -DFRIBIDI_LIBRARY=$prefix/lib/libfribidi.a"
    return 0
}

# unicode_libraries windows|web DIR: utf8proc (normalisation, widths, case
# folding) and fribidi (the bidirectional algorithm), which Debian builds
# for Linux only, built as static libraries from Debian's source packages
# into DIR/HOST.  utf8proc has a CMake build; fribidi's tables come
# generated in its source, so only its library is built, by its configure.
unicode_libraries() {
    local host=$1 dir=$2
    local prefix=$dir/$host
    if [ ! -f "$prefix/lib/libutf8proc.a" ]; then
        source_package utf8proc "$dir" || return 1
        local cmake_run=(cmake)
        local opts=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DUTF8PROC_ENABLE_TESTING=OFF
            -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib)
        [ "$host" = web ] && cmake_run=(emcmake cmake)
        [ "$host" = windows ] && opts+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake")
        { "${cmake_run[@]}" -S "$dir/utf8proc" -B "$dir/utf8proc-$host" "${opts[@]}" &&
            cmake --build "$dir/utf8proc-$host" -j4 && cmake --install "$dir/utf8proc-$host"; } \
            >"$dir/utf8proc-$host.log" 2>&1 || {
            cat "$dir/utf8proc-$host.log" >&2
            echo "utf8proc could not be built for $host" >&2
            return 1
        }
    fi
    if [ ! -f "$prefix/lib/libfribidi.a" ]; then
        source_package fribidi "$dir" || return 1
        local configure_run=("$dir/fribidi/configure") make_run=(make)
        local fribidi_opts=(--prefix="$prefix" --libdir="$prefix/lib" --enable-static --disable-shared CFLAGS=-O2)
        # fribidi's config.sub is older than emscripten's own host name.
        if [ "$host" = web ]; then
            configure_run=(emconfigure "${configure_run[@]}") make_run=(emmake make)
            fribidi_opts+=(--host=wasm32-unknown-none)
        fi
        [ "$host" = windows ] && fribidi_opts+=(--host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix)
        rm -rf "$dir/fribidi-$host"
        mkdir -p "$dir/fribidi-$host"
        (cd "$dir/fribidi-$host" && "${configure_run[@]}" "${fribidi_opts[@]}" &&
            "${make_run[@]}" -C lib -j4 && "${make_run[@]}" -C lib install) >"$dir/fribidi-$host.log" 2>&1 || {
            cat "$dir/fribidi-$host.log" >&2
            echo "fribidi could not be built for $host" >&2
            return 1
        }
    fi
}

# The programs' list (cmake/programs.list), for configure and the scripts.
. "$(dirname "${BASH_SOURCE[0]}")/programs.sh"
