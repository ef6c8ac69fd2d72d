#!/usr/bin/env bash
# The programs' command lines, run with no terminal at all: --help and
# --version print to standard output and end with 0 without a byte for the
# terminal; a bad argument gives one line on standard error and 2; vermo's
# folder that cannot be opened gives one line and 1.
set -u
BIN_DIR=${1:?usage: command_line.sh BIN_DIR}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
. "$(dirname "$0")/../../tools/programs.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run PROG ARGS...: sets rc, out, err (stdin is not a terminal either).
run() {
    "$BIN_DIR/$1" "${@:2}" </dev/null >"$OUT/out" 2>"$OUT/err"
    rc=$?
    out=$(cat "$OUT/out")
    err=$(cat "$OUT/err")
}
# expect_usage_error PROG WHAT ARG ARGS...: status 2, stdout empty, and one
# line "PROG: WHAT 'ARG' (usage: PROG ...)".
expect_usage_error() {
    local prog=$1 what=$2 arg=$3
    shift 3
    run "$prog" "$@"
    [ "$rc" = 2 ] || fail "$prog $*: status $rc, not 2"
    [ -z "$out" ] || fail "$prog $*: wrote to standard output: $out"
    [ "$(wc -l <"$OUT/err")" = 1 ] || fail "$prog $*: not one line on stderr: $err"
    [[ "$err" == "$prog: $what '$arg' (usage: $prog [--help | --version"* ]] ||
        fail "$prog $*: usage error reads: $err"
}

found=0
for prog in $(program_names); do
    [ -x "$BIN_DIR/$prog" ] || continue
    found=$((found + 1))

    run "$prog" --help
    [ "$rc" = 0 ] || fail "$prog --help: status $rc"
    [ -z "$err" ] || fail "$prog --help: wrote to stderr: $err"
    [[ "$out" == "usage: $prog [--help | --version"* ]] || fail "$prog --help: first line: ${out%%$'\n'*}"
    grep -q "See $prog(1)" "$OUT/out" || fail "$prog --help: names no manual page"
    grep -q $'\e' "$OUT/out" && fail "$prog --help: wrote terminal control bytes"

    run "$prog" --version
    [ "$rc" = 0 ] || fail "$prog --version: status $rc"
    [[ "$out" =~ ^$prog\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$prog --version printed: $out"
    [ -z "$err" ] || fail "$prog --version: wrote to stderr: $err"

    # The first of several arguments decides; a bad option is never a folder.
    expect_usage_error "$prog" "unknown option" --bogus --bogus
    expect_usage_error "$prog" "unknown option" -x -x --help
done

# A program without a folder operand takes no argument.
for prog in $(program_names); do
    [ -x "$BIN_DIR/$prog" ] && [ -z "$(program_field "$prog" operand)" ] || continue
    expect_usage_error "$prog" "unexpected argument" book book
    expect_usage_error "$prog" "unexpected argument" "" ""
done

if [ -x "$BIN_DIR/vermo" ]; then
    expect_usage_error vermo "unexpected argument" two one two
    grep -q "BOOK-FOLDER" <("$BIN_DIR/vermo" --help) || fail "vermo --help does not name its folder"
    for bad in "$OUT/no such folder" /etc/hostname ""; do
        run vermo "$bad"
        [ "$rc" = 1 ] || fail "vermo '$bad': status $rc, not 1"
        [ "$(wc -l <"$OUT/err")" = 1 ] || fail "vermo '$bad': not one line on stderr: $err"
        [[ "$err" == "vermo: cannot open the book folder '$bad': "* ]] || fail "vermo '$bad': $err"
    done
    # After "--" a name that starts with a dash is the folder.
    run vermo -- "-no-such"
    [[ "$rc" = 1 && "$err" == "vermo: cannot open the book folder '-no-such': "* ]] ||
        fail "vermo -- -no-such: status $rc: $err"
fi

[ "$found" -gt 0 ] || { echo "no program in $BIN_DIR"; exit 1; }
[ "$failures" = 0 ] || exit 1
echo "command lines of $found programs: ok"
