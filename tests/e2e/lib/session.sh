# Sourced by the programs' tmux runs: a private tmux server with one session
# named $SESSION, started by start_session, and the helpers to read its
# screen.  Each script sets SESSION before sourcing this.
command -v tmux >/dev/null 2>&1 || exit 77

SOCKET="$SESSION-$$"
T() { tmux -L "$SOCKET" "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; }
trap cleanup EXIT

# start_session WIDTH HEIGHT DIR COMMAND: the program runs in a terminal of
# that size; "EXITED status" is shown once it ends.
start_session() {
    T new-session -d -s "$SESSION" -x "$1" -y "$2" -c "$3" \
        "TERM=xterm-256color $4; echo EXITED \$?; sleep 30"
}
screen() { T capture-pane -p -t "$SESSION"; }
# Every cell of the screen with its colours (cells_of).
colours() { T capture-pane -p -e -t "$SESSION" | cells_of; }
fail() { echo "$1"; screen; exit 1; }
# need_programs DIR: the three programs are built in DIR.
need_programs() {
    local p
    for p in fretlark melodeck vermo; do [ -x "$1/$p" ] || fail "no $1/$p"; done
}
# Waits up to $2 seconds for the screen to show $1.
wait_for() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "timed out waiting for: $1"
}
. "$(dirname "${BASH_SOURCE[0]}")/cells.sh"
