#!/usr/bin/env bash
# vermo given its book folder on the command line, run from a folder that
# holds no book: the book's menu and a chapter come from the folder named.
set -u
BIN_DIR=${1:?usage: vermo_folder.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/vermo"
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
SESSION=vermo-folder-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/vermo_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"
[ ! -e "$EXAMPLES/BOOK.CFG" ] || fail "examples/ itself holds a BOOK.CFG"

# A relative folder, taken from the program's current folder.
start_session 80 25 "$EXAMPLES" "$PROG book"
wait_for "Use arrow keys to select chapter," 5
screen | grep -qF "The Lantern Book" || fail "the book's title is missing"
key Down
key Enter
wait_for "A GUIDE TO THE READER'S KEYS" 5
key Escape
wait_for "Use arrow keys to select chapter," 5
key Escape
wait_for "EXITED 0" 5
exit 0
