#!/usr/bin/env bash
# fretlark in a real terminal: the name typed, the greeting shown, the menu
# reached, and 7 ending the program.
set -u
BIN_DIR=${1:?usage: fretlark.sh BIN_DIR}
PROG="$BIN_DIR/fretlark"
SESSION=fretlark-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/fretlark_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"

start_session 100 30 . "$PROG"

wait_for "TORVIK" 5
to_menu
screen | grep -qF "Section 3 - Three Simple Chords" || { echo "menu lines missing"; screen; exit 1; }

press 7 "EXITED 0"
exit 0
