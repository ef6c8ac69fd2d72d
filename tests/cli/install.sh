#!/usr/bin/env bash
# `cmake --install` of the build into a temporary prefix (with a blank in
# its name): the three programs, a manual page each that renders without a
# warning and whose NAME line the whatis index keeps whole, a menu entry and an icon each, the sample book that the
# installed vermo opens from anywhere; then the uninstall script removes all
# of it and nothing else.
set -u
BIN_DIR=${1:?usage: install.sh BIN_DIR BUILD_DIR}
BUILD_DIR=${2:?usage: install.sh BIN_DIR BUILD_DIR}
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
TOP=$(mktemp -d)
trap 'rm -rf "$TOP"' EXIT
PREFIX="$TOP/a prefix"
. "$SOURCE_DIR/tools/programs.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$TOP/install.log" 2>&1 || {
    cat "$TOP/install.log"
    exit 1
}

for prog in $(program_names); do
    [ -x "$BIN_DIR/$prog" ] || continue
    bin="$PREFIX/bin/$prog"
    [ -x "$bin" ] || { fail "$prog not installed as $bin"; continue; }
    cmp -s "$bin" "$BIN_DIR/$prog" || fail "$bin is not the built $prog"
    "$bin" --version </dev/null | grep -q "^$prog " || fail "installed $prog --version"
    page="$PREFIX/share/man/man1/$prog.1"
    [ -f "$page" ] || { fail "no manual page $page"; continue; }
    # Warnings of the formatter, and of man itself when it is there.
    warnings=$(groff -ww -z -man "$page" 2>&1)
    [ -z "$warnings" ] || fail "$prog.1: $warnings"
    if command -v man >/dev/null 2>&1; then
        warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man -l $prog.1: $warnings"
        MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "EXIT STATUS" || fail "$prog.1 has no EXIT STATUS"
    fi
    # The NAME line as whatis and apropos show it (lexgrog reads it for
    # their index, dropping what it cannot show).
    if command -v lexgrog >/dev/null 2>&1; then
        name=$(lexgrog "$page" 2>&1)
        [[ "$name" == *": \"$prog - "*" the 80x25 PC text screen\"" ]] || fail "whatis would show $name"
    fi
    entry="$PREFIX/share/applications/$prog.desktop"
    [ -f "$entry" ] || fail "no menu entry $entry"
    [ -f "$PREFIX/share/icons/hicolor/scalable/apps/$prog.svg" ] || fail "no icon for $prog"
    if command -v desktop-file-validate >/dev/null 2>&1; then
        report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] || fail "$prog.desktop: $report"
    fi
done

if [ -x "$BIN_DIR/vermo" ]; then
    book="$PREFIX/share/vermo/book"
    [ -f "$book/BOOK.CFG" ] || fail "no sample book in $book"
    # Every file of the sample book, and nothing else.
    diff <(cd "$SOURCE_DIR/examples/book" && find . -type f | sort | xargs md5sum) \
         <(cd "$book" 2>/dev/null && find . -type f | sort | xargs md5sum) >/dev/null ||
        fail "the installed book differs from examples/book"
    "$PREFIX/bin/vermo" --version >/dev/null || fail "installed vermo does not run"
    # The menu entry opens that book, its folder quoted as one argument.
    grep -qxF "Exec=vermo \"$book\"" "$PREFIX/share/applications/vermo.desktop" ||
        fail "vermo.desktop: $(grep '^Exec=' "$PREFIX/share/applications/vermo.desktop")"
fi

# Uninstalled: the prefix keeps only what was there before the install
# and the folders the install made besides the project's own: a file of
# another package stays.
mkdir -p "$PREFIX/share/applications"
echo other >"$PREFIX/share/applications/other.desktop"
cmake -DPREFIX="$PREFIX" -P "$BUILD_DIR/uninstall.cmake" >"$TOP/uninstall.log" 2>&1 ||
    fail "uninstall: $(cat "$TOP/uninstall.log")"
left=$(cd "$PREFIX" && find . -type f | sort)
[ "$left" = "./share/applications/other.desktop" ] || fail "left after the uninstall: $left"
[ -e "$PREFIX/share/vermo" ] && fail "share/vermo left after the uninstall"

[ "$failures" = 0 ] || exit 1
echo "installed into a temporary prefix: ok"
