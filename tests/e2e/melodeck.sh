#!/usr/bin/env bash
# melodeck in a real terminal: the question answered, the main screen drawn,
# a note key lighting its name in the keyboard box, and Q ending the program.
set -u
BIN_DIR=${1:?usage: melodeck.sh BIN_DIR}
PROG="$BIN_DIR/melodeck"
SESSION=melodeck-e2e
. "$(dirname "$0")/lib/session.sh"
[ -x "$PROG" ] || fail "no $PROG"

# The keyboard box's row of note names with its colours, as escape codes.
names_row() {
    local n
    n=$(screen | grep -nF "Do  Ra  Me  Fa" | head -1 | cut -d: -f1)
    [ -n "$n" ] && T capture-pane -p -e -t "$SESSION" | sed -n "${n}p"
}

start_session 100 30 . "$PROG"

wait_for "D A L M O R S" 5
wait_for "Do you Want Instructions ? (Y/N)" 5
screen | grep -qF "MUSIC ZIMBALO" || fail "title missing"
T send-keys -t "$SESSION" n
wait_for "KEYBOARD" 5
wait_for "Q = Quit" 5
# Quiet for over a second: the play loop's polls now wait for the key
# alone.  The time passing is what is tested: a wait that nothing ends.
sleep 1.5
before=$(names_row)
[ -n "$before" ] || fail "no keyboard box"

# Key 3 lights "Me" in red: the row's text stays, its colours change.
T send-keys -t "$SESSION" 3
lit() {
    after=$(names_row)
    [ -n "$after" ] && [ "$after" != "$before" ]
}
wait_until 3 lit || fail "key 3 left the keyboard box as it was"
screen | grep -qF "Do  Ra  Me  Fa  So  La  Te  Do" || fail "note names changed"

T send-keys -t "$SESSION" Q
wait_for "EXITED 0" 5
exit 0
