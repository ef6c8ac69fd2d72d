#!/usr/bin/env bash
# fretlark's ends and cursor in a real terminal: the cursor shown where the
# name is typed and hidden after it, and Ctrl-C ending the program at once
# with status 130, the terminal put back.
set -u
BIN_DIR=${1:?usage: fretlark_ends.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/fretlark"
SESSION=fretlark-ends
. "$(dirname "$0")/lib/session.sh"
[ -x "$PROG" ] || fail "no $PROG"
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT

start_session 100 30 "$WORK" "$PROG; st=\$?; stty -a >$WORK/stty; (exit \$st)"
wait_for "TORVIK" 5
[ "$(cursor)" = 0 ] || fail "cursor shown on the title screen"
wait_for "Please type in your first name" 10
wait_cursor 1 || fail "no cursor at the name"
T send-keys -t "$SESSION" -l "ada"
wait_for "then press enter? ada"
press Enter "Hello there Ada."
wait_cursor 0 || fail "cursor still shown after the name"

T send-keys -t "$SESSION" C-c
wait_for "EXITED 130" 5
[ "$(alternate)" = 0 ] || fail "still on the alternate screen"
[ "$(cursor)" = 1 ] || fail "cursor left hidden"
for mode in icanon echo isig; do
    grep -qE "(^| )$mode( |$)" "$WORK/stty" || fail "$mode not restored"
done
screen | grep -qF "Hello there" && fail "the last screen was written after Ctrl-C"
exit 0
