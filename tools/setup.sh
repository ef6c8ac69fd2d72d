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
RUN_PACKAGES="g++ cmake make pkg-config libncurses-dev libasound2-dev"
PACKAGE_PACKAGES="dpkg-dev file"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev tmux groff-base clang libclang-rt-dev
    $PACKAGE_PACKAGES lintian desktop-file-utils libvterm-dev devscripts man-db"
# The web page (./run web): emscripten and the static server; ./test also
# runs the page in chromium (chromium-driver: its automation side) with
# playwright-core from npm, and the canvas's font (DejaVu Sans Mono).
# Debian's nodejs comes without npm; a nodejs that brings its own (and
# conflicts with Debian's npm) needs no package.
WEB_PACKAGES="emscripten node-acorn python3"
TEST_PACKAGES="$TEST_PACKAGES $WEB_PACKAGES chromium chromium-driver fonts-dejavu-core"
command -v npm >/dev/null 2>&1 || TEST_PACKAGES="$TEST_PACKAGES npm"
# The Windows programs (./run windows): mingw-w64's compiler with POSIX
# threads, NSIS for the installer (CPack writes the zip itself); ./test
# builds their unit tests with GoogleTest's sources and runs everything
# under wine (64-bit: wine64, with the `wine` command, which it only
# recommends).
WINDOWS_PACKAGES="cmake make g++-mingw-w64-x86-64-posix nsis"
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
    cmake -S "$ROOT" -B "$dir" -DPROGRAM_DIRS="tutor;instrument;reader" "$@" \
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
