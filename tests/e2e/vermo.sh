#!/usr/bin/env bash
# vermo in a real terminal on the sample book: the menu drawn, a chapter
# opened and paged, the long chapter taken to its end, Esc back to the menu
# and Esc again ending the program with status 0.
set -u
BIN_DIR=${1:?usage: vermo.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/vermo"
BOOK="$(cd "$(dirname "$0")/../../examples/book" && pwd)"
SESSION=vermo-e2e
. "$(dirname "$0")/lib/session.sh"
[ -x "$PROG" ] || fail "no $PROG"
[ -f "$BOOK/BOOK.CFG" ] || fail "no sample book at $BOOK"

key() { T send-keys -t "$SESSION" "$@"; sleep 0.3; }

start_session 90 27 "$BOOK" "$PROG"

wait_for "Use arrow keys to select chapter," 5
screen | grep -qF "The Lantern Book" || fail "title box missing"
screen | grep -qF "A guide to the reader's keys" || fail "chapter list missing"
screen | grep -qF "QUIT" || fail "QUIT entry missing"

# The guide: its first page, then a page on.
key Down
key Enter
wait_for "A GUIDE TO THE READER'S KEYS" 5
wait_for "Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit." 5
screen | grep -qF "THE CHAPTER LIST" || fail "first page of the guide"
key NPage
wait_for "COLOURS" 5
screen | grep -qF "A GUIDE TO THE READER'S KEYS" && fail "PgDn left the first page on screen"

# Back to the menu, on to the almanac, and to its end through the buffer's moves.
key Escape
wait_for "Use arrow keys to select chapter," 5
key Down
key Enter
wait_for "THE HARBOUR ALMANAC" 5
key End
wait_for "End of the almanac." 5
key Home
wait_for "THE HARBOUR ALMANAC" 5

key Escape
wait_for "Use arrow keys to select chapter," 5
key Escape
wait_for "EXITED 0" 5
exit 0
