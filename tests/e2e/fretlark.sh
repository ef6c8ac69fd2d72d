#!/usr/bin/env bash
# fretlark in a real terminal: the name typed, the greeting shown, the menu
# reached, and 7 ending the program.
set -u
BIN_DIR=${1:?usage: fretlark.sh BIN_DIR}
PROG="$BIN_DIR/fretlark"
SESSION=fretlark-e2e
. "$(dirname "$0")/lib/session.sh"
[ -x "$PROG" ] || fail "no $PROG"

start_session 100 30 . "$PROG"

wait_for "TORVIK" 5
wait_for "Please type in your first name" 10
T send-keys -t "$SESSION" -l "ada"
sleep 0.3
T send-keys -t "$SESSION" Enter
wait_for "Hello there Ada." 5

# Four introduction pages, each continued by a key.
for page in 1 2 3 4; do
    sleep 0.3
    T send-keys -t "$SESSION" Space
done
wait_for "CHOOSE A NUMBER (1-7)" 5
screen | grep -qF "Section 3 - Three Simple Chords" || { echo "menu lines missing"; screen; exit 1; }

T send-keys -t "$SESSION" 7
wait_for "EXITED 0" 5
exit 0
