#!/usr/bin/env bash
# The real terminal backend as a user meets it, in tmux: box characters and
# colours drawn, F1, the arrows and Esc decoded, the border around the
# centred field, updates (rows moved by the terminal among them) that leave
# the screen a full redraw would draw (in 16, 8 and no colours), the message
# for a small terminal, the terminal put back after a normal end and after
# SIGTERM, SIGHUP and SIGSEGV, the printer (a job a spooler found on the
# PATH gets at once, a file when there is none, a failing spooler's own
# message shown), and the bytes an update costs.
# Usage: console_terminal.sh BIN_DIR    (exit 0 pass, 77 skip, else fail)
set -u
BIN=$(cd "${1:?usage: console_terminal.sh BIN_DIR}" && pwd) || exit 1
[ -x "$BIN/keyshow" ] || { echo "no $BIN/keyshow: skipped"; exit 77; }
SESSION=keyshow
. "$(dirname "$0")/lib/session.sh"

WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT
# Each failure is counted and the run goes on.
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
# Starts keyshow in a fresh session of the given size (a third argument is
# the PATH it gets, in which it looks for a print spooler, a fourth the
# terminal type), in $WORK/cwd; its exit status and the terminal modes after
# it go to files.
start() {
    rm -rf "$WORK/status" "$WORK/stty" "$WORK/cwd"
    mkdir -p "$WORK/cwd"
    new_server
    # The pane stays once keyshow has ended, for its screen to be read.
    T new-session -d -s "$SESSION" -x "$1" -y "$2" \
        "cd $WORK/cwd; ulimit -c 0; TERM=${4:-xterm-256color} PATH=${3:-$WORK/nobin} $BIN/keyshow;
         echo \$? > $WORK/status; stty -a > $WORK/stty; sleep 600"
}
# The terminal is back to normal: main screen, cooked modes with echo.
check_restored() {
    [ "$(T display -p -t "$SESSION" '#{alternate_on}')" = 0 ] || fail "$1: still on the alternate screen"
    wait_file "$WORK/stty" || { fail "$1: no stty output"; return; }
    grep -qE '(^| )icanon( |$)' "$WORK/stty" || fail "$1: icanon not restored"
    grep -qE '(^| )echo( |$)' "$WORK/stty" || fail "$1: echo not restored"
    grep -qE '(^| )isig( |$)' "$WORK/stty" || fail "$1: isig not restored"
}

# ---- drawing, keys and a normal end ----------------------------------------
start 100 30
shown "KEY SHOW" || { fail "keyshow did not draw"; screen; exit 1; }
# The 80x25 field is centred: its row 2 column 10 is the pane's row 4 column 20.
row4=$(screen | sed -n 4p)
[ "$row4" = "$(printf '%19s╔════════════╗' '')" ] || fail "box top not at its place: '$row4'"
screen | grep -qF "║  KEY SHOW  ║" || fail "box sides"
screen | grep -qF "╚════════════╝" || fail "box bottom"
screen | grep -qF "☺☻♥←⌂ çé½▓" || fail "glyphs of control codes and the upper half"
colours=$(screen -e)
# Bright yellow on blue for the title, the 16 foregrounds in the PC's order,
# and a red border around the field.
grep -qF $'\e[93m╔' <<<"$colours" || fail "title not bright yellow"
grep -qF $'\e[44m' <<<"$colours" || fail "no blue background"
grep -qF $'\e[34mF01\e[32mF02\e[36mF03\e[31mF04' <<<"$colours" || fail "dark colours out of order"
grep -qF $'\e[94mF09' <<<"$colours" || fail "light blue is not colour 12"
grep -qF $'\e[30m\e[47mBLACK ON WHITE' <<<"$colours" || fail "black on white"
# (tmux's capture shows no colour for cleared cells, only that the border
# colour was set before the field's rows.)
grep -qF $'\e[41m' <<<"$colours" || fail "no red border"
# The blinking word is there in one phase and blank in the other.
blink_on=0 blink_off=0
both_phases() {
    if screen | sed -n 10p | grep -qF BLINKING; then blink_on=1; else blink_off=1; fi
    [ $blink_on = 1 ] && [ $blink_off = 1 ]
}
wait_until 3 both_phases || fail "blinking word does not blink (on=$blink_on off=$blink_off)"

T send-keys -t "$SESSION" F1 Up Down Left Right
shown "Keys: 0;59 0;72 0;80 0;75 0;77" || fail "F1 and arrows: $(screen | sed -n 13p)"
T send-keys -t "$SESSION" Home End PageUp PageDown IC DC F10
shown "0;71 0;79 0;73 0;81 0;82 0;83 0;68" || fail "editing keys: $(screen | sed -n 13p)"
T send-keys -t "$SESSION" C-c C-s C-q C-z
shown "3 19 17 26" || fail "signal keys are not bytes: $(screen | sed -n 13p)"
T send-keys -t "$SESSION" Escape
wait_file "$WORK/status" || fail "Esc did not end keyshow"
[ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$WORK/status" 2>/dev/null)"
check_restored "normal end"

# ---- type-ahead, pastes and escape strings ---------------------------------
# 100 keys at once keep 15 (the PC's buffer); a paste of 100 is taken whole;
# an OSC string, a DCS split over two writes and a mouse report give no key.
# After the end the terminal no longer marks pastes.
new_server
mkdir -p "$WORK/cwd"
# (The pane stays at the end, as in start.)
T new-session -d -s "$SESSION" -x 100 -y 30 \
    "cd $WORK/cwd; TERM=xterm-256color $BIN/keyshow; echo \$? > $WORK/status; stty -echo; cat -v > $WORK/after; sleep 600"
shown "KEY SHOW" || fail "keyshow did not draw"
hundred() { printf "$1%.0s" $(seq 100); }
T send-keys -t "$SESSION" -l "$(hundred a)"
shown "Count: 15" || fail "typed ahead: $(screen | sed -n 15p)"
# Every byte read and what came of them drawn: no more than 15.
input_taken || fail "keyshow left typed keys unread"
settled
screen | grep -qE "Count: 15( |$)" || fail "more than 15 typed ahead kept: $(screen | sed -n 15p)"
T set-buffer -b pasted "$(hundred b)"
T paste-buffer -p -b pasted -t "$SESSION"
shown "Count: 115" || fail "paste not whole: $(screen | sed -n 15p)"
T send-keys -t "$SESSION" -H 1b 5d 30 3b 74 69 74 6c 65 07
T send-keys -t "$SESSION" x
shown "Count: 116" || fail "OSC string: $(screen | sed -n 15p)"
T send-keys -t "$SESSION" -H 1b 50 71 61
# The first part read before the rest is sent: two reads.
input_taken || fail "keyshow left the string unread"
T send-keys -t "$SESSION" -H 62 63 1b 5c
T send-keys -t "$SESSION" -H 1b 5b 4d 20 21 21
T send-keys -t "$SESSION" y
shown "Count: 117" || fail "DCS split or mouse report: $(screen | sed -n 13,15p)"
screen | grep -qE "Last: 121( |$)" || fail "last key not y: $(screen | sed -n 14p)"
T send-keys -t "$SESSION" Escape
wait_file "$WORK/status" || fail "Esc did not end keyshow"
cat_reads() { pid_in_pane cat >/dev/null; }
wait_until 5 cat_reads || fail "no cat after keyshow"
T set-buffer -b after "zz"
T paste-buffer -p -b after -t "$SESSION"
T send-keys -t "$SESSION" Enter C-d
wait_file "$WORK/after" || fail "nothing pasted after the end"
[ "$(cat "$WORK/after" 2>/dev/null)" = zz ] || fail "paste marks after the end: $(cat "$WORK/after")"

# ---- updates and full redraws draw the same screen -------------------------
# What each cell shows (cells_of), then where the cursor is, when it is shown.
cells() {
    screen -e | cells_of
    # Where a hidden cursor is left does not show.
    T display -p -t "$SESSION" '#{?cursor_flag,cursor #{cursor_x}#,#{cursor_y},cursor hidden}'
}
# The pane's first row that shows anything.
first_row() { screen | grep -n '[^ ]' | head -1 | cut -d: -f1; }
first_row_is() { [ "$(first_row)" = "$1" ]; }
cells_are() { [ "$(cells)" = "$1" ]; }
# same_as_redrawn WHAT: the screen that the updates so far have left is the
# one a full redraw (a resize away and back) draws.  Two rows and columns
# more move the centred field by one: once it has moved the program has
# drawn the larger terminal.  A blinking cell may be caught in either
# phase: the redrawn screen is looked at until it matches.
same_as_redrawn() {
    local updated w h top
    settled
    updated=$(cells)
    top=$(first_row)
    w=$(T display -p -t "$SESSION" '#{window_width}')
    h=$(T display -p -t "$SESSION" '#{window_height}')
    T resize-window -t "$SESSION" -x $((w + 2)) -y $((h + 2))
    wait_until 5 first_row_is $((top + 1)) || fail "$1: not redrawn for the larger terminal"
    T resize-window -t "$SESSION" -x "$w" -y "$h"
    wait_until 3 cells_are "$updated" && return 0
    fail "$1: the updates left another screen than a full redraw draws"
    diff <(echo "$updated" | tr '|' '\n') <(cells | tr '|' '\n') | head -20
}
# keys KEY...: each key once the program has shown what the one before did.
keys() {
    local k before
    for k in "$@"; do
        before=$(look)
        T send-keys -t "$SESSION" "$k"
        wait_changed "$before" || fail "$k changed nothing on the screen"
    done
}
# run_program TERM DIR COMMAND [WIDTH HEIGHT]: a program of the build in a
# session of 100x30 or the size given (the pane stays once it has ended).
run_program() {
    new_server
    T new-session -d -s "$SESSION" -x "${4:-100}" -y "${5:-30}" -c "$2" "TERM=$1 $3; sleep 600"
}
BOOK=$(cd "$(dirname "$0")/../../examples/book" 2>/dev/null && pwd)
if command -v perl >/dev/null; then
    # Lines rewritten in part, longer and shorter, between blinks; in 16,
    # 8 (bright as bold) and no colours (reverse video).
    for term in xterm-256color xterm vt220; do
        start 100 30 "" "$term"
        shown "KEY SHOW" || { fail "$term: keyshow did not draw"; continue; }
        keys a F1 b Left
        shown "Last: 0;75" || fail "$term: keys"
        keys c
        shown "97 0;59 98 0;75 99" || fail "$term: keys"
        same_as_redrawn "keyshow, $term"
        # The list moved on and back, a line at a time.
        keys D D D U
        shown "item 3 of the list" || fail "$term: the list did not move"
        same_as_redrawn "keyshow's list, $term"
        T send-keys -t "$SESSION" Escape
        wait_file "$WORK/status" || fail "$term: Esc did not end keyshow"
        check_restored "$term"
    done
    # Filling the terminal, the list's rows reach its last row.
    start 80 25
    shown "KEY SHOW" || fail "80x25: keyshow did not draw"
    keys D D U D D U U U U
    shown "item 0 of the list" || fail "80x25: the list did not move"
    same_as_redrawn "keyshow's list, 80x25"
    # The programs' own screens: pages of text over pages, a bar moving on
    # a menu, a reply typed, notes lit in colour.
    if [ -x "$BIN/vermo" ] && [ -n "$BOOK" ]; then
        for run in "xterm-256color 100 30" "vt220 100 30" "xterm-256color 80 25"; do
            read -r term width height <<<"$run"
            run_program "$term" "$BOOK" "$BIN/vermo" "$width" "$height"
            shown "Use arrow keys to select chapter," || { fail "vermo did not draw"; continue; }
            keys Down Enter
            shown "A GUIDE TO THE READER'S KEYS" || fail "vermo: the guide"
            keys NPage
            shown "COLOURS" || fail "vermo: a page on"
            keys Up Up Down
            same_as_redrawn "vermo's pages, $run"
            keys Escape
            shown "Use arrow keys to select chapter," || fail "vermo: back to the menu"
            keys Down Down Up
            same_as_redrawn "vermo's menu, $run"
            # The almanac moved a line, a few lines and a page at a time
            # and by itself: where the terminal moved the rows, the screen
            # is still the one a full redraw draws.
            keys Enter
            shown "THE HARBOUR ALMANAC" || fail "vermo: the almanac"
            keys Down Down Down Up
            same_as_redrawn "vermo's lines, $run"
            keys NPage Up NPage PPage Down
            same_as_redrawn "vermo's pages of the almanac, $run"
            # Autoscroll moves the page by itself, on until a day that
            # was shown has gone off the top; a space stops it.
            day=$(screen | grep -o "([a-z]* [0-9]*)" | head -1)
            keys 9
            gone() { ! shows "$day"; }
            wait_until 5 gone || fail "vermo: autoscroll did not take $day away"
            T send-keys -t "$SESSION" Space
            same_as_redrawn "vermo's autoscroll, $run"
            keys Escape
        done
    fi
    if [ -x "$BIN/fretlark" ]; then
        run_program xterm-256color "$WORK" "$BIN/fretlark"
        shown "Please type in your first name" 15 || fail "fretlark did not ask"
        # A reply typed, corrected and typed on.
        keys a d x BSpace a
        shown "then press enter? ada" || fail "fretlark: the reply"
        same_as_redrawn "fretlark's reply"
    fi
    if [ -x "$BIN/melodeck" ]; then
        run_program xterm "$WORK" "$BIN/melodeck"
        shown "Do you Want Instructions ? (Y/N)" || fail "melodeck did not draw"
        keys n
        shown "Q = Quit" || fail "melodeck: the main screen"
        keys 3 5 1
        same_as_redrawn "melodeck"
    fi
fi

# ---- a terminal too small, then enlarged ----------------------------------
start 60 20
shown "Please enlarge the terminal" || fail "no message in a 60x20 terminal: $(screen)"
screen | grep -qF "(now 60 x 20)" || fail "message does not name the size"
T resize-window -t "$SESSION" -x 90 -y 27
shown "KEY SHOW" || fail "not redrawn after enlarging"
T send-keys -t "$SESSION" F1
shown "Last: 0;59" || fail "keys after enlarging"

# ---- signals put the terminal back ------------------------------------------
# kill_keyshow SIGNAL STATUS
kill_keyshow() {
    local shell pid
    shell=$(T display -p -t "$SESSION" '#{pane_pid}' 2>/dev/null)
    pid=$([ -n "$shell" ] && pgrep -P "$shell" -x keyshow)
    [ -n "$pid" ] || { fail "keyshow process not found"; return; }
    kill "-$1" "$pid"
    wait_file "$WORK/status" || { fail "SIG$1 did not end keyshow"; return; }
    [ "$(cat "$WORK/status")" = "$2" ] || fail "SIG$1 status $(cat "$WORK/status")"
    check_restored "SIG$1"
}
kill_keyshow TERM 143
for sig in HUP:129 SEGV:139; do
    start 100 30
    shown "KEY SHOW" || { fail "keyshow did not draw"; continue; }
    kill_keyshow "${sig%:*}" "${sig#*:}"
done
# A terminal without an alternate screen is cleared: nothing of the
# program's screen stays after a signal.
for term in linux vt100; do
    start 100 30 "" "$term"
    shown "KEY SHOW" || { fail "$term: keyshow did not draw"; continue; }
    kill_keyshow TERM 143
    screen | grep -qF "KEY SHOW" && fail "$term: the screen stayed after SIGTERM"
done

# ---- the last screen stays after the end ----------------------------------
start 100 30
shown "KEY SHOW" || fail "keyshow did not draw"
T send-keys -t "$SESSION" Q
wait_file "$WORK/status" || fail "Q did not end keyshow"
[ "$(cat "$WORK/status" 2>/dev/null)" = 3 ] || fail "Q status $(cat "$WORK/status" 2>/dev/null)"
# The escape byte in it arrives as its glyph, harmless.
shown "Goodbye ←[2J from keyshow" || fail "last screen: $(screen)"
check_restored "last screen"

# ---- the printer -----------------------------------------------------------
# No spooler on the PATH: the bytes go to PRINTER.TXT in the current folder.
mkdir -p "$WORK/nobin" "$WORK/spool" "$WORK/badspool"
start 100 30
shown "Printer: ready" || fail "printer not ready without a spooler"
T send-keys -t "$SESSION" P
shown "Print: ok" || fail "print to the file"
T send-keys -t "$SESSION" Escape
wait_file "$WORK/status"
[ "$(cat "$WORK/cwd/PRINTER.TXT" 2>/dev/null)" = $'PRINTED LINE\r' ] || fail "PRINTER.TXT: $(cat -v "$WORK/cwd/PRINTER.TXT" 2>&1)"
# A spooler gets each job on its standard input as soon as it is sent, not
# when the program ends; what the spooler itself writes stays off the screen.
printf '#!/bin/sh\necho spooler-chatter\necho spooler-complaint >&2\n/bin/cat >> %s/spooled\n' "$WORK" > "$WORK/spool/lpr"
chmod +x "$WORK/spool/lpr"
start 100 30 "$WORK/spool"
shown "Printer: ready" || fail "printer not ready with a spooler"
T send-keys -t "$SESSION" P
shown "Print: ok" || fail "print to the spooler"
[ "$(cat "$WORK/spooled" 2>/dev/null)" = $'PRINTED LINE\r' ] || fail "job not spooled at once: $(cat -v "$WORK/spooled" 2>&1)"
T send-keys -t "$SESSION" P
two_jobs() { [ "$(cat "$WORK/spooled" 2>/dev/null)" = $'PRINTED LINE\r\nPRINTED LINE\r' ]; }
wait_until 5 two_jobs || fail "second job: $(cat -v "$WORK/spooled" 2>&1)"
screen | grep -q "spooler-" && fail "the spooler's output reached the screen: $(screen)"
T send-keys -t "$SESSION" Escape
wait_file "$WORK/status"
[ -e "$WORK/cwd/PRINTER.TXT" ] && fail "PRINTER.TXT made although the spooler took the job"
# A spooler that fails (no printer configured) has its own message shown;
# nothing goes to the file.
printf '#!/bin/sh\n/bin/cat > /dev/null\necho "lpr: Error - no default destination available." >&2\nexit 1\n' > "$WORK/badspool/lpr"
chmod +x "$WORK/badspool/lpr"
start 100 30 "$WORK/badspool"
shown "Printer: ready" || fail "printer not ready with a failing spooler"
T send-keys -t "$SESSION" P
shown "Print: failed: lpr: Error - no default destination available." || fail "failing spooler: $(screen)"
T send-keys -t "$SESSION" Escape
wait_file "$WORK/status"
[ -e "$WORK/cwd/PRINTER.TXT" ] && fail "a failed job went to PRINTER.TXT"

# ---- what updates cost --------------------------------------------------------
if [ -x "$BIN/bench_terminal_host" ]; then
    "$BIN/bench_terminal_host" --check >"$WORK/bench" || { fail "bytes of an update:"; cat "$WORK/bench"; }
fi

if [ $FAILS -ne 0 ]; then
    echo "$FAILS check(s) failed"
    exit 1
fi
echo "terminal backend: all checks passed"
