#!/usr/bin/env bash
# fretlark's song in a real terminal: Section 5 from the menu, the song
# screen, a few bars played, B abandoning the song at the end of its bar,
# the repeat prompt, the closing page and the menu again.
set -u
BIN_DIR=${1:?usage: fretlark_song.sh BIN_DIR}
PROG="$BIN_DIR/fretlark"
SESSION=fretlark-song-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/fretlark_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"

start_session 100 30 . "$PROG"

to_menu
press 5 "Or M to go to the menu"
wait_for "SECTION 5"
# The five pages before the song, each continued once it shows.
press Space "learned so far."
press Space "picking style you know."
press Space "Carol called SILENT NIGHT."
press Space "you feel ready."
press Space "(PRESS B AT ANY TIME TO ABANDON SONG)"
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
