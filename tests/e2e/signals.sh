#!/usr/bin/env bash
# Every signal whose default ends the process leaves the terminal as vermo
# found it (the main screen, cooked modes with echo), whatever the signal;
# and a file-size limit met while the almanac is printed to PRINTER.TXT
# fails the print, which vermo tells, keeping nothing of the job.
set -u
BIN_DIR=$(cd "${1:?usage: signals.sh BIN_DIR [SIGNAL]}" && pwd) || exit 1
BOOK="$(cd "$(dirname "$0")/../../examples/book" && pwd)"
SESSION=signals-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/vermo_keys.sh"
[ -x "$BIN_DIR/vermo" ] || fail "no $BIN_DIR/vermo"
WORK=$(mktemp -d) || exit 1
trap 'cleanup; rm -rf "$WORK"' EXIT

# started COMMAND: in a pane of its own, in $WORK; the exit status and the
# terminal's modes after it go to files (the pane then stays a while for
# its screen to be read).
started() {
    T new-session -d -s "$SESSION" -x 90 -y 27 -c "$WORK" \
        "ulimit -c 0; env -i PATH=$WORK/nobin TERM=xterm-256color $1;
         echo \$? > $WORK/status; stty -a > $WORK/stty; echo EXITED; sleep 30"
    wait_for "Use arrow keys to select chapter," 10
}

# A signal to vermo: it ends, and the terminal is as it was before it.
if [ $# -eq 2 ]; then
    started "$BIN_DIR/vermo $BOOK"
    pkill "-$2" -x -s "$(T display -p -t "$SESSION" '#{pane_pid}')" vermo
    wait_for EXITED 5
    [ "$(alternate)" = 0 ] || fail "SIG$2: still on the alternate screen"
    for mode in icanon echo isig; do
        grep -qE "(^| )$mode( |$)" "$WORK/stty" || fail "SIG$2: $mode not restored"
    done
    [ "$(cat "$WORK/status")" -gt 128 ] || fail "SIG$2: status $(cat "$WORK/status")"
    exit 0
fi

# The signals side by side, each with a tmux server of its own.
pids=()
for sig in USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO PWR RTMIN TERM HUP PIPE QUIT; do
    bash "$0" "$BIN_DIR" "$sig" >"$WORK/$sig.log" 2>&1 &
    pids+=($!)
done

# ulimit -f 8: at most 8 KiB in any file.  The almanac does not fit.
printf 'earlier job\r\n' >"$WORK/PRINTER.TXT"
started "/bin/sh -c 'ulimit -f 8; exec $BIN_DIR/vermo $BOOK'"
key Down Down Enter
wait_for "THE HARBOUR ALMANAC" 5
key p
wait_for "Do you want a paper copy?" 5
key y
wait_for "Not printed: PRINTER.TXT: File too large" 10
[ "$(cat "$WORK/PRINTER.TXT")" = $'earlier job\r' ] || fail "PRINTER.TXT kept part of the job: $(wc -c <"$WORK/PRINTER.TXT") bytes"
key Space
wait_for "Use arrows & Page keys." 5
key Escape
wait_for "Use arrow keys to select chapter," 5
key Escape
wait_for EXITED 5
[ "$(cat "$WORK/status")" = 0 ] || fail "vermo ended with $(cat "$WORK/status") after the failed print"

status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ $status -eq 0 ] || cat "$WORK"/*.log
exit $status
