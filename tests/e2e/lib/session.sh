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
fail() { echo "$1"; screen; exit 1; }
# Waits up to $2 seconds for the screen to show $1.
wait_for() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "timed out waiting for: $1"
}
# What each cell of a colour capture (capture-pane -e, on standard input)
# shows: a blank by its background alone (an erased cell and one written
# with a space look the same), anything else by its colours, bold and
# reverse video; one line of cells per row.
cells_of() {
    perl -CS -ne '
        BEGIN { ($f, $b, $B, $R) = ("d", "d", 0, 0) }
        chomp; my @c;
        while (length) {
            if (s/^\e\[([0-9;]*)m//) {
                for my $n (split /;/, $1 eq "" ? "0" : $1) {
                    if ($n == 0) { ($f, $b, $B, $R) = ("d", "d", 0, 0) }
                    elsif ($n == 1) { $B = 1 } elsif ($n == 22) { $B = 0 }
                    elsif ($n == 7) { $R = 1 } elsif ($n == 27) { $R = 0 }
                    elsif ($n == 39) { $f = "d" } elsif ($n == 49) { $b = "d" }
                    elsif ($n >= 30 && $n <= 37 || $n >= 90 && $n <= 97) { $f = $n }
                    elsif ($n >= 40 && $n <= 47 || $n >= 100 && $n <= 107) { $b = $n }
                    else { push @c, "?$n" }
                }
            } else {
                my $ch = substr($_, 0, 1, "");
                push @c, $ch ne " " ? "$ch$f/$b$B$R" : $R ? " r$f$B" : " $b";
            }
        }
        pop @c while @c && $c[-1] =~ /^ /;
        print join("|", @c), "\n";'
}
