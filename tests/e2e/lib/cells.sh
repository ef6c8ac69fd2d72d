# Sourced by the tmux runs that compare colours cell by cell.

# cells_of is perl: a run that needs it is skipped (77) without it.
need_perl() { command -v perl >/dev/null || { echo "no perl: skipped"; exit 77; }; }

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
                my @n = split /;/, $1 eq "" ? "0" : $1;
                while (@n) {
                    my $n = shift @n;
                    # 256 and 24-bit colours: the first sixteen as their
                    # plain numbers, the rest by their value.
                    if (($n == 38 || $n == 48) && @n) {
                        my $kind = shift @n;
                        my $v = $kind == 5 ? shift(@n) : join(":", splice(@n, 0, 3));
                        $v = $kind != 5 ? "#$v" : $v < 8 ? $v + 30 : $v < 16 ? $v + 82 : "x$v";
                        $v += 10 if $n == 48 && $v =~ /^\d+$/;
                        if ($n == 38) { $f = $v } else { $b = $v }
                        next;
                    }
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
