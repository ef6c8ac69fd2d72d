#!/usr/bin/env bash
# vermo in a real terminal on a book written today, in the C locale, where
# the terminal keeps the code page 437 look: a UTF-8 BOOK.CFG names
# "café.txt" (beside it a file of the name turned into code page 437, which
# must stay shut); its paragraph lines are wrapped into rows, Czech letters
# the code page lacks read as their base letters, a tab moves to column 8,
# and a "č" typed in the terminal finds the word it begins.
set -u
BIN_DIR=${1:?usage: vermo_today.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/vermo"
SESSION=vermo-today-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/vermo_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"

BOOK=$(mktemp -d)
trap 'cleanup; rm -rf "$BOOK"' EXIT
one_chapter_book "$BOOK" "Kniha dneška" Kapitola café.txt
printf 'the wrong file\n' > "$BOOK/caf$(printf '\202').txt"
{
    printf 'Výkonný editor\tčte knihy.\n'
    for i in $(seq 1 40); do
        printf 'Odstavec %02d: ' "$i"
        for w in $(seq 1 30); do printf 'slovo%02d ' "$w"; done
        printf 'konec.\n'
    done
    printf 'Poslední řádek.\n'
} > "$BOOK/café.txt"

start_session 80 25 "$BOOK" "LC_ALL=C LANG=C $PROG"
wait_for "Use arrow keys to select chapter," 5
key Enter
wait_for "Vykonny editor  cte knihy." 5
screen | grep -qF "the wrong file" && fail "the code page 437 name was opened"
# Each paragraph in four rows: the first ends after "slovo08", the next
# begins with "slovo09", with no blank row between.
screen | grep -q "^Odstavec 01: slovo01 .* slovo08 *$" || fail "the first row is not wrapped after its last word"
screen | grep -A1 "^Odstavec 01: " | grep -q "^slovo09 " || fail "no second row below the first"
key End
wait_for "Poslední rádek." 5
# A typed č is c: it finds "čte" in the first line.
search_for "čte" "Vykonny editor  cte knihy."
key Escape
wait_for "Use arrows & Page keys." 5
key Escape
wait_for "Use arrow keys to select chapter," 5
key Escape
wait_for "EXITED 0" 5
exit 0
