#!/usr/bin/env bash
# vermo's ends in a real terminal: a missing BOOK.CFG ends with status 1 and
# its message left readable; keys typed at the small-terminal message are
# dropped and Ctrl-C there ends with 130, writing nothing of the 80-column
# screen; Ctrl-C elsewhere is one of the reader's keys; the cursor is shown
# only at the search text; a terminal with no alternate screen keeps nothing
# of the program after it ends; an Esc is an arrow key's start while
# ESCDELAY lasts; a signal that ends the reader during a print ends its
# spooler too, so the job never prints.
set -u
BIN_DIR=${1:?usage: vermo_ends.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/vermo"
BOOK="$(cd "$(dirname "$0")/../../examples/book" && pwd)"
SESSION=vermo-ends
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/vermo_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"
[ -f "$BOOK/BOOK.CFG" ] || fail "no sample book at $BOOK"
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT

# Each part runs in a session of its own on the one server.
part() { SESSION=vermo-ends-$1; }
not_alternate() {
    [ "$(alternate)" = 0 ] || fail "$1: still on the alternate screen"
}

# ---- no BOOK.CFG -----------------------------------------------------------
part nobook
mkdir "$WORK/empty"
start_session 90 27 "$WORK/empty" "$PROG"
wait_for "Cannot find file BOOK.CFG, which is essential." 5
wait_for "Press any key to return to DOS" 5
key Space
wait_for "EXITED 1" 5
not_alternate "no BOOK.CFG"
screen | grep -qF "vermo: Cannot find file BOOK.CFG, which is essential." ||
    fail "the message did not stay after the end"
screen | grep -qF "Press any key" && fail "the key prompt stayed after the end"

# ---- a small terminal ------------------------------------------------------
part small
start_session 60 20 "$BOOK" "$PROG"
wait_for "Please enlarge the terminal" 5
# Down twice, unseen: dropped, so the bar stays on the first chapter.  The
# screen shows nothing of them: the terminal grows once they are read.
T send-keys -t "$SESSION" Down Down
input_taken || fail "the keys at the message were not read"
T resize-window -t "$SESSION" -x 90 -y 27
wait_for "Use arrow keys to select chapter," 5
key Enter
wait_for "ABOUT THIS BOOK" 5
screen | grep -qF "THE HARBOUR ALMANAC" && fail "keys typed at the message moved the bar"
# Smaller again, then Ctrl-C: the program ends and writes nothing more.
T resize-window -t "$SESSION" -x 60 -y 20
wait_for "Please enlarge the terminal" 5
T send-keys -t "$SESSION" C-c
wait_for "EXITED 130" 5
not_alternate "Ctrl-C at the message"
screen | grep -qE "ABOUT|═|Use arrow" && fail "the 80-column screen was written into the small terminal"

# ---- Ctrl-C is a key -------------------------------------------------------
part key
start_session 90 27 "$BOOK" "$PROG"
wait_for "Use arrow keys to select chapter," 5
key Down
key Down
key Enter
wait_for "THE HARBOUR ALMANAC" 5
T send-keys -t "$SESSION" C-q C-c
wait_for "End of the almanac." 5
screen | grep -qF "EXITED" && fail "Ctrl-C ended the reader"
# The cursor: hidden while reading, shown where the search text is typed.
settled
[ "$(cursor)" = 0 ] || fail "cursor shown while reading"
key S
wait_for "What are you looking for?" 5
wait_cursor 1 || fail "no cursor at the search text"
T send-keys -t "$SESSION" -l "zzqx"
key Enter
wait_for "Nothing found." 5
wait_cursor 0 || fail "cursor still shown after the search text"

# ---- a slow arrow key --------------------------------------------------------
# Down whose bytes come 0.3 s apart: with ESCDELAY=1500 it moves the bar;
# with the usual 25 ms its Esc ends the reader.
for delay in 1500 ""; do
    part "esc$delay"
    start_session 90 27 "$BOOK" "${delay:+ESCDELAY=$delay }$PROG"
    wait_for "Use arrow keys to select chapter," 5
    T send-keys -t "$SESSION" Escape
    # The slow key's own pause between its bytes.
    sleep 0.3
    T send-keys -t "$SESSION" -l "[B"
    if [ -n "$delay" ]; then
        key Enter
        wait_for "A GUIDE TO THE READER'S KEYS" 5
    else
        wait_for "EXITED 0" 5
    fi
done

# ---- a signal during a print -----------------------------------------------
# The spooler has the whole job and would print it 2 s later; SIGTERM to
# the reader while it waits ends the spooler with it.
part print
mkdir -p "$WORK/spool"
# It says when its input has ended, the whole job in.
printf '#!/bin/sh\ncat > %s/got\necho in > %s/whole\nsleep 2\ncp %s/got %s/printed\n' "$WORK" "$WORK" "$WORK" "$WORK" > "$WORK/spool/lpr"
chmod +x "$WORK/spool/lpr"
start_session 90 27 "$BOOK" "PATH=$WORK/spool:/usr/bin:/bin $PROG"
wait_for "Use arrow keys to select chapter," 5
key Enter
wait_for "ABOUT THIS BOOK" 5
key p
# Nothing shows until the spooler ends: the job is waited for in the spooler.
T send-keys -t "$SESSION" y
wait_file "$WORK/whole" || fail "the spooler did not get the job"
[ -s "$WORK/got" ] || fail "the spooler got an empty job"
pkill -TERM -x -s "$(T display -p -t "$SESSION" '#{pane_pid}')" vermo
wait_for "EXITED 143" 5
# Past the spooler's 2 s, when it would have printed: a wait that nothing
# ends.
sleep 2.5
[ -e "$WORK/printed" ] && fail "the spooler printed after the reader's end"

# ---- no alternate screen ---------------------------------------------------
for term in linux vt100; do
    part "$term"
    start_session 90 27 "$BOOK" "echo BEFORE; TERM=$term $PROG"
    wait_for "Use arrow keys to select chapter," 5
    key Escape
    wait_for "EXITED 0" 5
    screen | grep -qE "select chapter|Lantern|QUIT" && fail "$term: the menu stayed after the end"
done
exit 0
