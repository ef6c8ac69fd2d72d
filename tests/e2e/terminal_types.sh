#!/usr/bin/env bash
# The programs on a table of terminal types and sizes, each started straight
# in a pane and brought to a screen of many colours: a stop (which hands the
# terminal back reset) and the resume that follows at once bring back every
# cell in its colours and attributes.
set -u
BIN_DIR=$(cd "${1:?usage: terminal_types.sh BIN_DIR [TERM PROGRAM]}" && pwd) || exit 1
BOOK="$(cd "$(dirname "$0")/../../examples/book" && pwd)"
SESSION=types-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/fretlark_keys.sh"
. "$(dirname "$0")/lib/vermo_keys.sh"
need_programs "$BIN_DIR"
need_perl
LOGS=$(mktemp -d) || exit 1
trap 'cleanup; rm -rf "$LOGS"' EXIT

# How the letters of the row that shows TEXT look, without the letters.
looks() {
    local n
    n=$(T capture-pane -p -t "$SESSION" | grep -nF -- "$1" | head -1 | cut -d: -f1)
    [ -n "$n" ] && colours | sed -n "${n}p" | tr '|' '\n' | grep -v '^ ' | cut -c2- | sort -u | tr '\n' ' '
}

# open TERM WIDTH HEIGHT PROGRAM READY: the program alone in a pane of that
# type and size, at READY.
open() {
    local term=$1 width=$2 height=$3 prog=$4 ready=$5
    new_server
    ROW="$prog on $term ${width}x$height"
    T new-session -d -s "$SESSION" -x "$width" -y "$height" -c "$BOOK" \
        "env -i PATH=/usr/bin:/bin TERM=$term ${ENVIRONMENT:-} $BIN_DIR/$prog"
    wait_for "$ready" 10
}

colours_are() { [ "$(colours)" = "$1" ]; }
# After a stop and the resume: every cell as it was (a blinking cell may be
# caught in its other phase, so the screen is looked at a while).
resumes_whole() {
    local before pid bytes
    before=$(colours)
    pid=$(pgrep -s "$(T display -p -t "$SESSION" '#{pane_pid}')" -x "$1")
    [ -n "$pid" ] || fail "$ROW: no process"
    bytes=$(written "$pid")
    kill -TSTP "$pid"
    wait_redrawn "$pid" "$bytes" || fail "$ROW: not drawn again after the stop"
    wait_until 3 colours_are "$before" && return 0
    diff <(echo "$before" | tr '|' '\n') <(colours | tr '|' '\n') | head -10
    fail "$ROW: $(diff <(echo "$before" | tr '|' '\n') <(colours | tr '|' '\n') | grep -c '^>') cells differ after the resume"
}

# row TERM PROGRAM [ENVIRONMENT]: one row of the table.
row() {
    ENVIRONMENT=${3:-}
    case $2 in
    vermo)
        open "$1" 100 30 vermo "Use arrow keys to select chapter,"
        key Down Down Enter
        wait_for "THE HARBOUR ALMANAC"
        key Down ;;
    melodeck)
        open "$1" 80 25 melodeck "Do you Want Instructions ? (Y/N)"
        press N "Q = Quit"
        T send-keys -t "$SESSION" 1
        press H "Press Spacebar to continue" ;;
    fretlark)
        open "$1" 80 25 fretlark "Please type in your first name"
        to_menu ;;
    visited)
        # Section 1 seen and left: its menu line is marked.
        open "$1" 80 25 fretlark "Please type in your first name"
        to_menu
        press 1 "Or M to go to the menu"
        press M "CHOOSE A NUMBER (1-7)"
        [ "$(looks "Section 1 - ")" != "$(looks "Section 2 - ")" ] || fail "$ROW: a visited line looks as an unvisited one"
        set -- "$1" fretlark ;;
    bar)
        # vermo's status bar stands out from the page above it.
        open "$1" 80 25 vermo "Use arrow keys to select chapter,"
        key Down Down Enter
        wait_for "THE HARBOUR ALMANAC"
        [ "$(looks "Use arrows & Page keys")" != "$(looks "Thursday 1 January")" ] || fail "$ROW: the bar looks as the page"
        set -- "$1" vermo ;;
    esac
    # 24-bit colour where the terminal says it takes it: the PC's light grey
    # under vermo's page; the terminal's own palette where the user keeps it.
    case $ENVIRONMENT in
    *KEEP_TERMINAL_PALETTE=1*) colours | grep -q "#" && fail "$ROW: 24-bit colours although the palette is kept" ;;
    *COLORTERM=truecolor*) colours | grep -qF "#170:170:170" || fail "$ROW: no 24-bit light grey" ;;
    esac
    settled
    resumes_whole "$2"
}

if [ $# -ge 3 ]; then
    row "$2" "$3" "${4:-}"
    exit
fi
# The rows run side by side, each with a tmux server of its own.
pids=()
for term in xterm-256color xterm linux rxvt-unicode vt100; do
    for prog in vermo melodeck fretlark; do
        bash "$0" "$BIN_DIR" "$term" "$prog" >"$LOGS/$term-$prog" 2>&1 &
        pids+=($!)
    done
done
# The monochrome types show the PC's attributes.
for term in vt100 xterm-mono; do
    for prog in visited bar; do
        bash "$0" "$BIN_DIR" "$term" "$prog" >"$LOGS/$term-$prog" 2>&1 &
        pids+=($!)
    done
done
for environment in COLORTERM=truecolor "COLORTERM=truecolor KEEP_TERMINAL_PALETTE=1"; do
    bash "$0" "$BIN_DIR" xterm vermo "$environment" >"$LOGS/$environment" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ $status -eq 0 ] || cat "$LOGS"/*
exit $status
