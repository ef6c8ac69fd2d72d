#!/usr/bin/env bash
# fretlark in a real terminal: the name typed, the greeting shown, the menu
# reached, and 7 ending the program.
set -u
BIN_DIR=${1:?usage: fretlark.sh BIN_DIR}
PROG="$BIN_DIR/fretlark"
command -v tmux >/dev/null 2>&1 || exit 77
[ -x "$PROG" ] || { echo "no $PROG"; exit 1; }

SESSION="fretlark-e2e-$$"
SOCKET="fretlark-e2e-$$"
T() { tmux -L "$SOCKET" "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; }
trap cleanup EXIT

screen() { T capture-pane -p -t "$SESSION"; }
# Waits up to $2 seconds for the screen to show $1.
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

T new-session -d -s "$SESSION" -x 100 -y 30 "TERM=xterm-256color $PROG; echo EXITED \$?; sleep 30"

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
