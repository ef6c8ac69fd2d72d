#!/usr/bin/env bash
# fretlark's song in a real terminal: Section 5 from the menu, the song
# screen, a few bars played, B abandoning the song at the end of its bar,
# the repeat prompt, the closing page and the menu again.
set -u
BIN_DIR=${1:?usage: fretlark_song.sh BIN_DIR}
PROG="$BIN_DIR/fretlark"
SESSION=fretlark-song-e2e
. "$(dirname "$0")/lib/session.sh"
[ -x "$PROG" ] || fail "no $PROG"

start_session 100 30 . "$PROG"

wait_for "Please type in your first name" 10
T send-keys -t "$SESSION" -l "ada"
sleep 0.3
T send-keys -t "$SESSION" Enter
wait_for "Hello there Ada." 5
for page in 1 2 3 4; do
    sleep 0.3
    T send-keys -t "$SESSION" Space
done
wait_for "CHOOSE A NUMBER (1-7)" 5
T send-keys -t "$SESSION" 5
wait_for "SECTION 5" 5
for page in 1 2 3 4 5; do
    sleep 0.3
    T send-keys -t "$SESSION" Space
done
wait_for "(PRESS B AT ANY TIME TO ABANDON SONG)" 5
screen | grep -qF "G major" || fail "chord charts missing"
# Four bars of introduction (about 6.5 s), then the first words.
wait_for "Silent night" 12
T send-keys -t "$SESSION" b
wait_for "Or press R to Repeat" 5
screen | grep -qF "PRESS B AT ANY TIME" && fail "abandon line still shown"
screen | grep -qF "Silent night" || fail "words box lost"
T send-keys -t "$SESSION" Space
wait_for "section Ada." 5
T send-keys -t "$SESSION" m
wait_for "CHOOSE A NUMBER (1-7)" 5
T send-keys -t "$SESSION" 7
wait_for "EXITED 0" 5
exit 0
