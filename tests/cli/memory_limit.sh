#!/usr/bin/env bash
# The programs under a memory limit (ulimit -v) too small for them, in a
# terminal: from the smallest limit that loads them up to the first that
# lets them start, every start that fails ends with status 1 and a message
# that names the limit, never with an uncaught exception (status 134) or a
# blame on the terminal type.  Not in a sanitized build, whose run-time
# reserves far more address space than any such limit.
set -u
BIN_DIR=${1:?usage: memory_limit.sh BIN_DIR}
SESSION=memory-limit
. "$(dirname "$0")/../e2e/lib/session.sh"
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT
failures=0
complain() { echo "FAIL: $*"; failures=$((failures + 1)); }

programs=()
for prog in melodeck vermo; do
    [ -x "$BIN_DIR/$prog" ] && programs+=("$prog")
done
[ ${#programs[@]} -gt 0 ] || { echo "no programs in $BIN_DIR"; exit 1; }
if readelf -d "$BIN_DIR/${programs[0]}" | grep -q 'libasan'; then
    echo "a sanitized build: not checked"
    exit 77
fi

# One shell in the terminal tries each limit in turn, 250 kB apart, until
# the program starts (it is then ended by timeout's SIGTERM: 124).
cat >"$WORK/try.sh" <<'EOF'
prog=$1 work=$2 book=${3:-}
for ((kb = 4000; kb <= 40000; kb += 250)); do
    (ulimit -v $kb; exec timeout --foreground 3 "$prog" ${book:+-- "$book"}) 2>"$work/$kb.err"
    status=$?
    echo "$kb $status" >>"$work/runs"
    [ $status = 124 ] && break
done
echo DONE >>"$work/runs"
EOF
for prog in "${programs[@]}"; do
    runs=$WORK/$prog
    mkdir "$runs"
    book=""
    [ "$prog" = vermo ] && book=$runs
    T new-session -d -s "$SESSION-$prog" -x 90 -y 27 \
        "TERM=xterm-256color bash '$WORK/try.sh' '$BIN_DIR/$prog' '$runs' $book; sleep 30"
done
for prog in "${programs[@]}"; do
    runs=$WORK/$prog
    for ((i = 0; i < 1200; i++)); do
        grep -qx DONE "$runs/runs" 2>/dev/null && break
        sleep 0.1
    done
    grep -qx DONE "$runs/runs" 2>/dev/null || { complain "$prog: the runs did not end"; continue; }
    started=0 told=0
    while read -r kb status; do
        [ "$kb" = DONE ] && continue
        err=$(cat "$runs/$kb.err")
        case $status in
            124) started=1 ;;
            # The loader's own, before any of the program runs.
            127) grep -qE "error while loading shared libraries|cannot allocate TLS" <<<"$err" ||
                    complain "$prog at $kb kB: status 127: $err" ;;
            # ncurses' own report when reading the terminal's description
            # runs out, which it ends the program with, says the cause too.
            1) if grep -qF "$prog: " <<<"$err" && grep -qF "(ulimit -v limits the program to $kb kB)" <<<"$err"; then
                   told=$((told + 1))
               elif [ "$err" = '"?", line 0, col 0: Out of memory' ]; then
                   :
               else
                   complain "$prog at $kb kB: $err"
               fi ;;
            *) complain "$prog at $kb kB: status $status: $err" ;;
        esac
    done <"$runs/runs"
    [ $started = 1 ] || complain "$prog never started, up to 40000 kB"
    [ $told -gt 0 ] || complain "$prog: no start failed with its own message"
    echo "$prog: $told failed starts told, $(grep -c . "$runs/runs") runs"
done
[ "$failures" = 0 ] || exit 1
echo "the programs under a memory limit: ok"
