#!/usr/bin/env bash
# vermo handed each kind of book other than a BOOK.CFG folder, in a
# terminal: a text file, a folder of text files, an EPUB, a pipe (the keys
# then from the terminal), a file as standard input, and a damaged EPUB
# (its reason left on the terminal, status 1).
set -u
BIN_DIR=${1:?usage: vermo_books.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/vermo"
EXAMPLES="$(cd "$(dirname "$0")/../../examples" && pwd)"
SESSION=vermo-books-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/vermo_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"
WORK=$(mktemp -d) || exit 1
trap 'cleanup; rm -rf "$WORK"' EXIT
mkdir "$WORK/folder"
printf 'The second part\n\nIts words.\n' >"$WORK/folder/part10.txt"
printf 'The first part\n\nWords of it.\n' >"$WORK/folder/part9.txt"
printf 'not a zip\n' >"$WORK/broken.epub"

# run_book TITLE COMMAND WANT: the menu shows TITLE, Enter on the chapter
# chosen by the keys before it shows WANT, Esc twice ends with 0.
run_book() {
    local title=$1 command=$2 want=$3
    shift 3
    new_server
    start_session 80 25 "$WORK" "$command"
    wait_for "Use arrow keys to select chapter," 5
    shows "$title" || fail "$command: no '$title' on the menu"
    for k in "$@" Enter; do key "$k"; done
    wait_for "$want" 5
    key Escape
    wait_for "Use arrow keys to select chapter," 5
    key Escape
    wait_for "EXITED 0" 5
}

run_book "The Lamplighter's Year" "$PROG $EXAMPLES/texts/lamplighter.txt" "Tobias Wren carried his ladder" Down
run_book "The first part" "$PROG folder" "Its words." Down
run_book "The Harbour Master's Log" "$PROG $EXAMPLES/harbour.epub" "The first boat came round the point" Down
run_book "Piped words" "printf 'Piped words\n\nfrom a pipe\n' | $PROG" "from a pipe"
run_book "The second part" "$PROG < folder/part10.txt" "Its words."

new_server
start_session 80 25 "$WORK" "$PROG broken.epub"
wait_for "EXITED 1" 5
shows "cannot read the EPUB 'broken.epub'" || fail "the damaged EPUB's reason is not left on the terminal"
exit 0
