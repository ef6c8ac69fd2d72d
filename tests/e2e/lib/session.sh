# Sourced by the tmux runs: a private tmux server with one session named
# $SESSION, started by start_session, and the helpers to read its screen
# and to wait for what it shows.  Each script sets SESSION before sourcing
# this; a script that counts its failures defines fail after it.
command -v tmux >/dev/null 2>&1 || { echo "tmux missing: skipped"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/../../../tools/programs.sh"

SOCKET="$SESSION-$$"
T() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; }
trap cleanup EXIT

# new_server: the next session on a tmux server of its own, so that it
# never races with the one ending.
SERVERS=0
new_server() {
    T kill-server >/dev/null 2>&1
    SERVERS=$((SERVERS + 1))
    SOCKET="$SESSION-$$-$SERVERS"
}

# start_session WIDTH HEIGHT DIR COMMAND: the program runs in a terminal of
# that size; "EXITED status" is shown once it ends (the pane then stays a
# while for its screen to be read).
start_session() {
    T new-session -d -s "$SESSION" -x "$1" -y "$2" -c "$3" \
        "TERM=xterm-256color $4; echo EXITED \$?; sleep 30"
}
screen() { T capture-pane -p -t "$SESSION" "$@"; }
# The screen with its colours as tmux writes it, and every cell of it with
# its colours (cells_of).
look() { T capture-pane -p -e -t "$SESSION"; }
colours() { look | cells_of; }
cursor() { T display -p -t "$SESSION" '#{cursor_flag}'; }
alternate() { T display -p -t "$SESSION" '#{alternate_on}'; }
fail() { echo "$1"; screen; exit 1; }
# need_programs DIR: every program of the list is built in DIR.
need_programs() {
    local p
    for p in $(program_names); do [ -x "$1/$p" ] || fail "no $1/$p"; done
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds, tried every
# tenth of a second; false when SECONDS pass first.
wait_until() {
    local i tries=$(($1 * 10))
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}
shows() { screen | grep -qF -- "$1"; }
# shown TEXT [SECONDS]: the screen shows TEXT within SECONDS (5).
shown() { wait_until "${2:-5}" shows "$1"; }
# wait_for TEXT [SECONDS]: the same, or the run fails.
wait_for() { shown "$1" "${2:-5}" || fail "timed out waiting for: $1"; }
# wait_file FILE [SECONDS]: FILE exists and is not empty within SECONDS (5).
has_bytes() { [ -s "$1" ]; }
wait_file() { wait_until "${2:-5}" has_bytes "$1"; }
# wait_cursor 0|1: the cursor hidden or shown within 5 seconds.
cursor_is() { [ "$(cursor)" = "$1" ]; }
wait_cursor() { wait_until 5 cursor_is "$1"; }
# wait_changed BEFORE [SECONDS]: the screen (a look) is no longer BEFORE.
look_not() { [ "$(look)" != "$1" ]; }
wait_changed() { wait_until "${2:-3}" look_not "$1"; }
# settled: the screen has stopped changing (two looks a fifth of a second
# apart agree), within 5 seconds.
same_twice() {
    local a
    a=$(look)
    sleep 0.2
    [ "$(look)" = "$a" ]
}
settled() { wait_until 5 same_twice; }
# press KEY TEXT [SECONDS]: KEY sent, then TEXT waited for.
press() {
    T send-keys -t "$SESSION" "$1"
    wait_for "$2" "${3:-5}"
}
# input_taken: within 5 seconds the program has read every byte sent to
# its terminal (the pane's input queue, FIONREAD on its tty, is empty).
queue_empty() {
    perl -e 'use Fcntl; sysopen(my $t, $ARGV[0], O_RDONLY | O_NOCTTY | O_NONBLOCK) or exit 2;
             my $n = pack("i", 0); ioctl($t, 0x541B, $n) or exit 2; exit(unpack("i", $n) == 0 ? 0 : 1)' \
        "$(T display -p -t "$SESSION" '#{pane_tty}')"
}
input_taken() { wait_until 5 queue_empty; }
# wait_redrawn PID BYTES: within 5 seconds the process has written more
# than a blink's few cells (200 bytes) beyond the BYTES it had written
# (written PID) before, and the screen has settled: it has drawn the
# screen again.
written() { sed -n 's/^wchar: //p' "/proc/$1/io" 2>/dev/null; }
wrote_screen() {
    local now
    now=$(written "$1")
    [ -n "$now" ] && [ "$now" -ge $(($2 + 200)) ]
}
wait_redrawn() { wait_until 5 wrote_screen "$1" "$2" && settled; }
# pid_in_pane NAME: the process of that name in the session's pane.
pid_in_pane() { pgrep -s "$(T display -p -t "$SESSION" '#{pane_pid}')" -x "$1"; }
. "$(dirname "${BASH_SOURCE[0]}")/cells.sh"
