#!/usr/bin/env bash
# melodeck in a real terminal: the question answered, the main screen drawn,
# a note key lighting its name in the keyboard box, and Q ending the program.
set -u
BIN_DIR=${1:?usage: melodeck.sh BIN_DIR}
PROG="$BIN_DIR/melodeck"
command -v tmux >/dev/null 2>&1 || exit 77
[ -x "$PROG" ] || { echo "no $PROG"; exit 1; }

SESSION="melodeck-e2e-$$"
SOCKET="melodeck-e2e-$$"
T() { tmux -L "$SOCKET" "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; }
trap cleanup EXIT

screen() { T capture-pane -p -t "$SESSION"; }
# The keyboard box's row of note names with its colours, as escape codes.
names_row() {
    local n
    n=$(screen | grep -nF "Do  Ra  Me  Fa" | head -1 | cut -d: -f1)
    [ -n "$n" ] && T capture-pane -p -e -t "$SESSION" | sed -n "${n}p"
}
wait_for() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "timed out waiting for: $1"
    screen
    exit 1
}
fail() { echo "$1"; screen; exit 1; }

T new-session -d -s "$SESSION" -x 100 -y 30 "TERM=xterm-256color $PROG; echo EXITED \$?; sleep 30"

wait_for "D A L M O R S" 5
wait_for "Do you Want Instructions ? (Y/N)" 5
screen | grep -qF "MUSIC ZIMBALO" || fail "title missing"
T send-keys -t "$SESSION" n
wait_for "KEYBOARD" 5
wait_for "Q = Quit" 5
sleep 0.5
before=$(names_row)
[ -n "$before" ] || fail "no keyboard box"

# Key 3 lights "Me" in red: the row's text stays, its colours change.
T send-keys -t "$SESSION" 3
for ((i = 0; i < 30; i++)); do
    after=$(names_row)
    [ -n "$after" ] && [ "$after" != "$before" ] && break
    sleep 0.1
done
[ -n "$after" ] && [ "$after" != "$before" ] || fail "key 3 left the keyboard box as it was"
screen | grep -qF "Do  Ra  Me  Fa  So  La  Te  Do" || fail "note names changed"

T send-keys -t "$SESSION" Q
wait_for "EXITED 0" 5
exit 0
