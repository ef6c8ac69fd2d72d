#!/usr/bin/env bash
# vermo in a real terminal (xterm-256color) on a UTF-8 book in many
# scripts: in a UTF-8 locale each character is drawn as itself (a
# decomposed accent as one letter, a line of 41 wide characters wrapped
# after 40, right-to-left lines in display order) and a Russian word typed
# in the terminal is found whatever its case; in the C locale, and with
# VERMO_PC_LOOK, the same book keeps the code page 437 look.
set -u
BIN_DIR=${1:?usage: vermo_scripts.sh BIN_DIR}
PROG="$(cd "$BIN_DIR" 2>/dev/null && pwd)/vermo"
SESSION=vermo-scripts-e2e
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/vermo_keys.sh"
[ -x "$PROG" ] || fail "no $PROG"

BOOK=$(mktemp -d)
trap 'cleanup; rm -rf "$BOOK"' EXIT
one_chapter_book "$BOOK" Scripts "All of them" scripts.txt
han=$(for _ in $(seq 41); do printf '中'; done)
{
    printf 'Русский: Съешь же ещё этих МЯГКИХ булок.\n'
    printf 'Ελληνικά: Ξεσκεπάζω την ψυχοφθόρα.\n'
    printf 'Čeština: Příliš žluťoučký kůň\n'
    printf 'Rozložené: Pr\xcc\x8ci\xcc\x81lis\xcc\x8c\n'
    printf '%s\n' "$han"
    printf '日本語: か\xe3\x82\x9aきくけこ 😀 end\n'
    printf 'עברית שלום 123\n'
    printf 'Arabic: سلام\n'
} > "$BOOK/scripts.txt"

open_chapter() {
    wait_for "Use arrow keys to select chapter," 5
    key Enter
    wait_for "$1" 5
}

start_session 80 25 "$BOOK" "LC_ALL=C.UTF-8 $PROG"
open_chapter "Русский: Съешь же ещё этих МЯГКИХ булок."
for line in "Ελληνικά: Ξεσκεπάζω την ψυχοφθόρα." "Čeština: Příliš žluťoučký kůň" "Rozložené: Příliš" \
    "日本語: か゚きくけこ 😀 end" "123 םולש תירבע" "Arabic: ﻡﺎﻠﺳ"; do
    shows "$line" || fail "not shown: $line"
done
# The wide line: 40 characters fill the row, the 41st begins the next.
screen | grep -qx "$(for _ in $(seq 40); do printf '中'; done)" || fail "the wide line does not fill its row"
screen | grep -qx "中 *" || fail "the 41st wide character is not on a row of its own"
search_for "мягких" "Русский: Съешь же ещё этих МЯГКИХ булок."
key Escape
wait_for "Use arrows & Page keys." 5
key Escape
wait_for "Use arrow keys to select chapter," 5
key Escape
wait_for "EXITED 0" 5

# The code page 437 look: in the C locale, and on request.
for how in "LC_ALL=C LANG=C" "LC_ALL=C.UTF-8 VERMO_PC_LOOK=1"; do
    new_server
    start_session 80 25 "$BOOK" "$how $PROG"
    open_chapter "Cestina: Prílis zlutoucky kun"
    shows "■■■■■■■: ■■■■■ ■■ ■■■ ■■■■ ■■■■■■ ■■■■■." || fail "$how: Russian is not ■"
    shows "Rozlozené: Pr■i■lis■" || fail "$how: the decomposed marks are not ■"
    key Escape
    wait_for "Use arrow keys to select chapter," 5
    key Escape
    wait_for "EXITED 0" 5
done
exit 0
