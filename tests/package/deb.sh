#!/usr/bin/env bash
# The Debian package, made by cpack from this build into a temporary folder
# and checked without installing it: its control fields and dependencies,
# its files, the programs unpacked from it, its menu entries, and lintian.
set -u
BIN_DIR=${1:?usage: deb.sh BIN_DIR BUILD_DIR}
BUILD_DIR=${2:?usage: deb.sh BIN_DIR BUILD_DIR}
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool here: not checked"; exit 77; }
done
SESSION=package
. "$SOURCE_DIR/tests/e2e/lib/session.sh"   # tmux, for the unpacked vermo
OUT=$(mktemp -d)
trap 'cleanup; rm -rf "$OUT"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$OUT" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$OUT") >"$OUT/cpack.log" 2>&1 || {
    cat "$OUT/cpack.log"
    exit 1
}
debs=("$OUT"/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "cpack made no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
programs=()
for prog in $(program_names); do
    [ -x "$BIN_DIR/$prog" ] && programs+=("$prog")
done
[ ${#programs[@]} -gt 0 ] || { echo "no programs in $BIN_DIR"; exit 1; }

# ---- control fields ---------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
version=$(field Version)
[ "$(field Package)" = pcprograms ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[^\<,]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Section)" = education ] || fail "Section: $(field Section)"
[ "$(basename "$deb")" = "pcprograms_${version}_$(field Architecture).deb" ] || fail "file name $(basename "$deb")"
description=$(field Description)
[ "$(wc -l <<<"$description")" -gt 3 ] || fail "no long description: $description"
# The dependencies are the packages that hold the libraries the binaries
# need (as the loader finds them), each with a version.
depends=$(field Depends)
# The package that holds a library, under its path or the one that the
# merged /usr gives it.
owner_of() {
    local path
    [ -n "$1" ] || return   # the loader gave no path: no package to name
    for path in "$1" "/usr$1" "$(readlink -f "$1")"; do
        dpkg -S "$path" 2>/dev/null | sed -n '1s/[:,].*//p' | grep . && return
    done
}
owners=$(
    for prog in "${programs[@]}"; do
        for lib in $(readelf -d "$BIN_DIR/$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'); do
            owner=$(owner_of "$(ldd "$BIN_DIR/$prog" | awk -v lib="$lib" '$1 == lib { print $3 } index($1, "/" lib) && $1 ~ ("/" lib "$") { print $1 }')")
            echo "${owner:-?$lib}"
        done
    done | sort -u
)
for owner in $owners; do
    [[ "$owner" != "?"* ]] || { fail "no package holds ${owner#?}"; continue; }
    [[ ", $depends, " == *", $owner (>= "* ]] || fail "Depends lacks $owner: $depends"
done
for pkg in libc6 libtinfo6; do
    [[ "$depends" == *"$pkg ("* ]] || fail "Depends lacks $pkg: $depends"
done

# What the programs link statically from outside the build (an archive
# named by its path or as -l:NAME.a, or after -Bstatic) is named in the
# copyright file; the link lines are the build's own.
copyright=$SOURCE_DIR/packaging/copyright
for prog in "${programs[@]}"; do
    link=$(find "$BUILD_DIR" -path "*/CMakeFiles/$prog.dir/link.txt" | head -1)
    [ -f "$link" ] || { fail "no link line for $prog"; continue; }
    grep -qE -- '-Bstatic|(^| )-static( |$)' "$link" && fail "$prog is linked with -static: name what it takes in $copyright"
    # GCC's own runtimes, linked in by their driver options.
    for runtime in libstdc++ libgcc; do
        grep -qF -- "-static-$runtime" "$link" && ! grep -qF "($runtime)" "$copyright" &&
            fail "$prog links $runtime statically; $copyright does not name it"
    done
    for archive in $(tr ' ' '\n' <"$link" | sed -n 's/^-l:\(.*\.a\)$/\1/p; /^\/.*\.a$/p'); do
        case $archive in "$BUILD_DIR"/*) continue ;; esac
        name=$(basename "$archive" .a)
        grep -qiF "${name#lib}" "$copyright" || fail "$prog links $archive statically; $copyright does not name it"
    done
done

# ---- files -----------------------------------------------------------------
expected=$(
    for prog in "${programs[@]}"; do
        echo "usr/bin/$prog"
        echo "usr/share/man/man1/$prog.1.gz"
        echo "usr/share/applications/$prog.desktop"
        echo "usr/share/icons/hicolor/scalable/apps/$prog.svg"
    done
    echo usr/share/doc/pcprograms/copyright
    echo usr/share/doc/pcprograms/changelog.gz
    echo usr/share/lintian/overrides/pcprograms
    if [ -x "$BIN_DIR/vermo" ]; then
        (cd "$SOURCE_DIR/examples/book" && find . -type f | sed 's|^\./|usr/share/vermo/book/|')
    fi
)
listed=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }')
diff <(sort <<<"$expected") <(sort <<<"$listed") >"$OUT/files.diff" ||
    fail "the package's files (< missing, > extra): $(cat "$OUT/files.diff")"
dpkg-deb --contents "$deb" | awk '$2 != "root/root" { print }' | grep . && fail "files not owned by root"

ROOT=$OUT/root
dpkg-deb -x "$deb" "$ROOT" || { echo "dpkg-deb -x failed"; exit 1; }

# ---- the unpacked programs and their pages --------------------------------
for prog in "${programs[@]}"; do
    out=$("$ROOT/usr/bin/$prog" --version </dev/null)
    [ "$out" = "$prog $version" ] || fail "$prog --version: '$out', the package is $version"
    page=$ROOT/usr/share/man/man1/$prog.1.gz
    gzip -t "$page" || fail "$page is not gzip"
    head=$(zcat "$page" | head -1)
    [[ "$head" == ".TH "*" \"pcprograms $version\" "* ]] || fail "$prog.1 names another version: $head"
done
changelog=$(zcat "$ROOT/usr/share/doc/pcprograms/changelog.gz" | head -1)
[[ "$changelog" == "pcprograms ($version) "* ]] || fail "changelog names another version: $changelog"

# ---- the packaged book -----------------------------------------------------
if [ -x "$BIN_DIR/vermo" ]; then
    BOOK=$ROOT/usr/share/vermo/book
    diff -r "$SOURCE_DIR/examples/book" "$BOOK" >/dev/null || fail "the packaged book differs from examples/book"
    # Opened headlessly: the title box and the menu, then the first chapter.
    "$BIN_DIR/headless" vermo --dir "$BOOK" --keys 'shot Enter shot Esc Esc' --screen "$OUT/screens" \
        --settle 2000 >/dev/null 2>&1
    rc=$?
    [ $rc = 0 ] || fail "headless vermo on the packaged book ended with $rc"
    shots() { awk -v n="$1" '/^=== shot /{s++} s==n' "$OUT/screens"; }
    shots 1 | grep -qF "The Lantern Book" || fail "no title box on the packaged book"
    shots 1 | grep -qF "Three short fables" || fail "no chapter menu on the packaged book"
    shots 2 | grep -qF "ABOUT THIS BOOK" || fail "the first chapter did not open"

    # The unpacked vermo in a folder with no BOOK.CFG: its message, a key,
    # status 1, and it tells where the sample book installed with it is
    # (the terminal is wide enough for the whole line); and the manual
    # page tells it too.
    mkdir "$OUT/empty"
    start_session 250 27 "$OUT/empty" "$ROOT/usr/bin/vermo"
    wait_for "Cannot find file BOOK.CFG, which is essential." 10
    T send-keys -t "$SESSION" Space
    wait_for "EXITED 1" 10
    screen | grep -qxF "vermo: Cannot find file BOOK.CFG, which is essential. A sample book is in $BOOK" ||
        fail "vermo did not tell where its sample book is"
    zcat "$ROOT/usr/share/man/man1/vermo.1.gz" | grep -qF "vermo /usr/share/vermo/book" ||
        fail "vermo.1 does not tell: vermo /usr/share/vermo/book"
fi

# ---- menu entries ----------------------------------------------------------
for prog in "${programs[@]}"; do
    entry=$ROOT/usr/share/applications/$prog.desktop
    report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] || fail "$prog.desktop: $report"
    exec_line=$(grep '^Exec=' "$entry")
    case $prog in
        vermo) [ "$exec_line" = 'Exec=vermo "/usr/share/vermo/book"' ] || fail "vermo.desktop: $exec_line" ;;
        *) [ "$exec_line" = "Exec=$prog" ] || fail "$prog.desktop: $exec_line" ;;
    esac
    grep -qx "Terminal=true" "$entry" || fail "$prog.desktop does not open a terminal"
    grep -qx "Icon=$prog" "$entry" || fail "$prog.desktop names another icon"
    grep -q "<svg " "$ROOT/usr/share/icons/hicolor/scalable/apps/$prog.svg" || fail "$prog.svg is no SVG"
done

# ---- lintian --pedantic: no tag at all but those the package's overrides
# explain (usr/share/lintian/overrides/pcprograms) ---------------------------
lintian --pedantic --display-info --display-experimental --tag-display-limit 0 \
    --fail-on error,warning,info,pedantic,experimental "$deb" >"$OUT/lintian" 2>&1 ||
    fail "lintian: $(grep -E '^[EWIPX]: ' "$OUT/lintian")"
grep -E '^[EWIPX]: ' "$OUT/lintian" && fail "lintian tags the package"

[ "$failures" = 0 ] || exit 1
echo "$(basename "$deb"): ok"
