#!/usr/bin/env bash
# `cmake --install` of the build into a temporary prefix: the three
# programs, a manual page each that renders without a warning, and the
# sample book that the installed vermo opens from anywhere.
set -u
BIN_DIR=${1:?usage: install.sh BIN_DIR BUILD_DIR}
BUILD_DIR=${2:?usage: install.sh BIN_DIR BUILD_DIR}
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$PREFIX/install.log" 2>&1 || {
    cat "$PREFIX/install.log"
    exit 1
}

for prog in fretlark melodeck vermo; do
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
done

if [ -x "$BIN_DIR/vermo" ]; then
    book="$PREFIX/share/vermo/book"
    [ -f "$book/BOOK.CFG" ] || fail "no sample book in $book"
    # Every file of the sample book, and nothing else.
    diff <(cd "$SOURCE_DIR/examples/book" && find . -type f | sort | xargs md5sum) \
         <(cd "$book" 2>/dev/null && find . -type f | sort | xargs md5sum) >/dev/null ||
        fail "the installed book differs from examples/book"
    "$PREFIX/bin/vermo" --version >/dev/null || fail "installed vermo does not run"
fi

[ "$failures" = 0 ] || exit 1
echo "installed into a temporary prefix: ok"
