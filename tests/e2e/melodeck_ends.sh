#!/usr/bin/env bash
# melodeck's ends and cursor in a real terminal: the cursor hidden on its
# screens and shown at the speed reply, and Ctrl-C ending the program at
# once with status 130, the terminal put back.
set -u
BIN_DIR=${1:?usage: melodeck_ends.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/melodeck"
SESSION=melodeck-ends
. "$(dirname "$0")/lib/session.sh"
[ -x "$PROG" ] || fail "no $PROG"
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT

start_session 100 30 "$WORK" "$PROG; st=\$?; stty -a >$WORK/stty; (exit \$st)"
wait_for "Do you Want Instructions ? (Y/N)" 5
[ "$(cursor)" = 0 ] || fail "cursor shown at the question"
T send-keys -t "$SESSION" n
wait_for "Q = Quit" 5
settled
[ "$(cursor)" = 0 ] || fail "cursor shown on the main screen"

# The speed reply: the cursor after the prompt while it is typed.
T send-keys -t "$SESSION" S
wait_for "Select speed ?" 5
wait_cursor 1 || fail "no cursor at the speed reply"
T send-keys -t "$SESSION" 4 Enter
wait_cursor 0 || fail "cursor still shown after the reply"

T send-keys -t "$SESSION" C-c
wait_for "EXITED 130" 5
[ "$(alternate)" = 0 ] || fail "still on the alternate screen"
[ "$(cursor)" = 1 ] || fail "cursor left hidden"
for mode in icanon echo isig; do
    grep -qE "(^| )$mode( |$)" "$WORK/stty" || fail "$mode not restored"
done
screen | grep -qF "KEYBOARD" && fail "the last screen was written after Ctrl-C"
exit 0
