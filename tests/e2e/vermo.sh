#!/usr/bin/env bash
# vermo in a real terminal on the sample book: the menu drawn, a chapter
# opened and paged, the long chapter taken to its end, searched, printed to
# a spooler on the PATH that keeps what it gets, scrolled by itself and its
# help shown; Esc back to the menu and Esc again ending the program with
# status 0.
set -u
BIN_DIR=${1:?usage: vermo.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/vermo"
BOOK="$(cd "$(dirname "$0")/../../examples/book" && pwd)"
SESSION=vermo-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/vermo_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"
[ -f "$BOOK/BOOK.CFG" ] || fail "no sample book at $BOOK"

# The print spooler: a stand-in on the PATH that keeps its input.
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT
mkdir "$WORK/bin"
printf '#!/bin/sh\necho "request id is fake-1"\n/bin/cat > %s/spooled\n' "$WORK" > "$WORK/bin/lpr"
chmod +x "$WORK/bin/lpr"

start_session 90 27 "$BOOK" "PATH=$WORK/bin:\$PATH $PROG"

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

# A search that finds its one match far into the chapter, then nothing more.
search_for "(day 365)" "Thursday 31 December (day 365)"
key Enter
wait_for "Nothing found." 5
key Space
wait_for "End of the almanac." 5
wait_for "Use arrows & Page keys." 5

# Printing: one job, at once, with each line and CR LF.
key Home
wait_for "THE HARBOUR ALMANAC" 5
key p
wait_for "Do you want a paper copy?" 5
key y
wait_file "$WORK/spooled" || fail "the spooler got nothing"
awk '{ printf "%s\r\n", substr($0, 1, 70) }' "$BOOK/almanac.txt" > "$WORK/expected"
cmp -s "$WORK/spooled" "$WORK/expected" || fail "the spooler got other bytes than the chapter's lines"
screen | grep -qF "request id" && fail "the spooler's output reached the screen"
wait_for "THE HARBOUR ALMANAC" 5

# Autoscroll at speed 9 takes the heading away; a space stops it.
key 9
heading_gone() { ! shows "THE HARBOUR ALMANAC"; }
wait_until 5 heading_gone || fail "autoscroll did not move the page"
T send-keys -t "$SESSION" Space
settled
wait_for "Use arrows & Page keys." 5

# The help screen until a key.
key F1
wait_for "HELP SCREEN" 5
wait_for "Press any key to continue" 5
key Space
wait_for "Use arrows & Page keys." 5
screen | grep -qF "HELP SCREEN" && fail "the help stayed"

key Escape
wait_for "Use arrow keys to select chapter," 5
key Escape
wait_for "EXITED 0" 5

# The headless runner records the same bytes with --printer.
if [ -x "$BIN_DIR/headless" ]; then
    "$BIN_DIR/headless" vermo --dir "$BOOK" --keys 'Down Down Enter "p" "y" Esc Esc' \
        --printer "$WORK/headless.prn" --settle 100 >/dev/null 2>&1
    cmp -s "$WORK/headless.prn" "$WORK/expected" || fail "headless --printer: other bytes"
fi
exit 0
