# Sourced after session.sh by vermo's runs: its keys, each sent once the
# screen shows what the one before did, and a book of one chapter.

# one_chapter_book DIR TITLE CHAPTER FILE: DIR/BOOK.CFG of a silent book
# whose title box says TITLE and whose one chapter, CHAPTER, is FILE.
one_chapter_book() {
    {
        printf '%s\n\n\n\n\nno sound\n\n%s\n' "$2" "$3"
        for _ in $(seq 19); do printf '\n'; done
        printf '%s\n' "$4"
    } > "$1/BOOK.CFG"
}

# key KEY...: each key sent, then the screen's change waited for.
key() {
    local k before
    for k in "$@"; do
        before=$(look)
        T send-keys -t "$SESSION" "$k"
        wait_changed "$before" || fail "$k changed nothing on the screen"
    done
}

# search_for TEXT SHOWN: S, then TEXT and Enter at the question, find a
# match, and the screen shows SHOWN.
search_for() {
    key S
    wait_for "What are you looking for?" 5
    T send-keys -t "$SESSION" -l "$1"
    key Enter
    wait_for "Press [Enter] to continue search. Press any other key to cancel." 5
    screen | grep -qF -- "$2" || fail "the match is not shown"
}
