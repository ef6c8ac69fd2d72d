#!/usr/bin/env bash
# Each program stopped and resumed under an interactive shell, as job
# control does it: while stopped the shell has its terminal back (main
# screen, its own modes); after fg the screen is whole again, border and
# colours included, and keys act.  A stop we cannot catch (SIGSTOP), then a
# resume, redraws too.  Started straight in a pane, with no shell to continue
# it, a program is not stopped at all: it keeps its screen and its keys.
set -u
BIN_DIR=$(cd "${1:?usage: suspend.sh BIN_DIR}" && pwd) || exit 1
BOOK="$(cd "$(dirname "$0")/../../examples/book" && pwd)"
SESSION=suspend-e2e
. "$(dirname "$0")/lib/session.sh"
need_programs "$BIN_DIR"

need_perl
program_pid() {
    local shell
    shell=$(T display -p -t "$SESSION" '#{pane_pid}')
    pgrep -P "$shell" -x "$1"
}
# The screen comes back as it was: a blinking cell may be caught in the
# other phase, so it is looked at a while.
colours_are() { [ "$(colours)" = "$1" ]; }
same_screen() {
    wait_until 4 colours_are "$1" && return 0
    echo "after the resume:"
    diff <(echo "$1" | tr '|' '\n') <(colours | tr '|' '\n') | head -20
    fail "$2: the screen is not whole after the resume"
}

# stop_and_resume PROGRAM SIGNAL: the screen before, a stop by SIGNAL, the
# shell's prompt, fg, the same screen.
stop_and_resume() {
    local pid before
    settled
    before=$(colours)
    pid=$(program_pid "$1")
    [ -n "$pid" ] || fail "$1: no process"
    kill "-$2" "$pid"
    wait_for "Stopped" 5
    if [ "$2" = TSTP ]; then
        [ "$(alternate)" = 0 ] || fail "$1: still on the alternate screen while stopped"
    fi
    T send-keys -t "$SESSION" "fg" Enter
    same_screen "$before" "$1 after SIG$2"
    [ "$(alternate)" = 1 ] || fail "$1: not back on the alternate screen"
}

# run PROGRAM DIR: the program started from an interactive shell.
run() {
    new_server
    T new-session -d -s "$SESSION" -x 100 -y 30 -c "$2" "env -i PATH=/usr/bin:/bin TERM=xterm-256color bash --norc --noprofile -i"
    # The shell's prompt, bash-N.N$.
    wait_for "bash-"
    T send-keys -t "$SESSION" "$BIN_DIR/$1" Enter
}
# The program has ended with status 0 (the fg job's status is the shell's $?).
gone() { [ -z "$(program_pid "$1")" ]; }
ended() {
    wait_until 5 gone "$1" || fail "$1 did not end"
    T send-keys -t "$SESSION" 'echo EXITED $?' Enter
    wait_for "EXITED 0" 5
}

run melodeck .
wait_for "Do you Want Instructions ? (Y/N)" 5
T send-keys -t "$SESSION" n
wait_for "Q = Quit" 5
# Its start-up ends with the speed's bar, drawn after two notes.
wait_for "NOTE    ██" 5
stop_and_resume melodeck TSTP
T send-keys -t "$SESSION" Q
ended melodeck

run vermo "$BOOK"
wait_for "Use arrow keys to select chapter," 5
stop_and_resume vermo TSTP
# Keys act after the resume.
T send-keys -t "$SESSION" Down Enter
wait_for "A GUIDE TO THE READER'S KEYS" 5
stop_and_resume vermo STOP
T send-keys -t "$SESSION" Escape
wait_for "Use arrow keys to select chapter," 5
T send-keys -t "$SESSION" Escape
ended vermo

# No job control: the system drops the stop, and the program takes the
# terminal back at once, as on a resume.
new_server
T new-session -d -s "$SESSION" -x 100 -y 30 -c "$BOOK" "env -i PATH=/usr/bin:/bin TERM=xterm-256color $BIN_DIR/vermo"
wait_for "Use arrow keys to select chapter," 5
settled
before=$(colours)
pid=$(pid_in_pane vermo)
[ -n "$pid" ] || fail "vermo alone: no process"
bytes=$(written "$pid")
kill -TSTP "$pid"
wait_redrawn "$pid" "$bytes" || fail "vermo alone: not drawn again after the stop"
same_screen "$before" "vermo after a stop with no job control"
[ "$(alternate)" = 1 ] || fail "vermo alone: left the alternate screen"
# Keys act at once, not after an Enter: Down moves the bar by itself.
T send-keys -t "$SESSION" Down
colours_not() { [ "$(colours)" != "$1" ]; }
wait_until 3 colours_not "$before" || fail "vermo alone: Down did nothing before an Enter"
T send-keys -t "$SESSION" Enter
wait_for "A GUIDE TO THE READER'S KEYS" 5

run fretlark .
wait_for "Please type in your first name" 10
T send-keys -t "$SESSION" -l "ada"
wait_for "then press enter? ada"
stop_and_resume fretlark TSTP
T send-keys -t "$SESSION" Enter
wait_for "Hello there Ada." 5
exit 0
