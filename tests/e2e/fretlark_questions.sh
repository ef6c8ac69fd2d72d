#!/usr/bin/env bash
# fretlark's test in a real terminal: Section 6 entered from the menu, all
# nine questions answered right (the first with its Correct screen), the
# score and grade pages, and back at the menu with Section 6 marked visited.
set -u
BIN_DIR=${1:?usage: fretlark_questions.sh BIN_DIR}
PROG="$BIN_DIR/fretlark"
SESSION=fretlark-questions-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/fretlark_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"

# Every key is sent once the screen shows that the program waits for it.
key() { T send-keys -t "$SESSION" "$1"; }

start_session 100 30 . "$PROG"
to_menu

# The menu's line says "SECTION 6" too: the section's first page is known
# by its prompt.
press 6 "Or M to go to the menu"
wait_for "SECTION 6" 5
press Space "this program."
press Space "How many octaves seperate"
wait_for "Type in your answer"
key 2
wait_for "Correct Ada!" 5
wait_for "The correct answer is:-" 8
wait_for "Press spacebar to continue" 8
key Space

# Each answer: the question and its prompt, the key, the answer screen
# after the feedback (known by its prompt box: an option of the question
# may have the answer's words), then a space.
answer() {
    wait_for "$1" 8
    wait_for "Type in your answer" 8
    key "$2"
    wait_for "Press spacebar to continue" 8
    wait_for "$3" 8
    key Space
}
answer "Name all six strings in order" 3 "E,A,D,G,B,E"
answer "It doesn't matter how well tuned" 2 "FALSE"
answer "Name the chord shape shown?" 3 "The chord shown is D:-"
answer "Name the chord shape shown?" 1 "The chord shown is G:-"
answer "Name the chord shape shown?" 2 "The chord shown is C:-"
for chord in "3 D" "1 G" "2 C"; do
    set -- $chord
    wait_for "Listen very carefully" 8
    key Space
    answer "Name the chord sound just played?" "$1" "The chord sound played was $2"
done

wait_for "you have scored 9 out of a" 5
screen | grep -qF "possible total of 9 ." || fail "total missing"
key Space
wait_for "That is an excellent score." 5
key Space
wait_for "CHOOSE A NUMBER (1-7)" 5
# Visited: the Section 6 line is now yellow on red (background 41).
T capture-pane -p -e -t "$SESSION" | grep -qF "[41m SECTION 6 - Questions" ||
    fail "Section 6 not marked visited"
key 7
wait_for "EXITED 0" 5
exit 0
