# shellcheck shell=bash
# Sourced by the scripts and the tests: reads cmake/programs.list, the one
# list of the programs (its comment says what each field means).
#   program_names            the names in the list's order, a line each
#   program_field NAME KEY   the field's value (empty when it has none;
#                            a continued value keeps its new lines)
#   program_folders          the folders, a line each
#   program_words WORD...    the words as prose: "a, b and c"
PROGRAM_LIST=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/programs.list

program_names() {
    sed -n 's/^program \([a-z0-9]*\)$/\1/p' "$PROGRAM_LIST"
}

program_field() {
    local name=$1 key=$2 line current="" field="" value=""
    while IFS= read -r line || [ -n "$line" ]; do
        case "$line" in
            '#'* | '') continue ;;
            [[:blank:]]*)
                [ "$current" = "$name" ] && [ "$field" = "$key" ] &&
                    value+=$'\n'"${line#"${line%%[![:blank:]]*}"}"
                continue ;;
        esac
        field=${line%% *}
        if [ "$field" = program ]; then
            [ "$current" = "$name" ] && break
            current=${line#program }
        fi
        if [ "$current" = "$name" ] && [ "$field" = "$key" ]; then
            value=""
            [ "$field" != "$line" ] && value=${line#* }
        fi
    done <"$PROGRAM_LIST"
    printf '%s\n' "$value"
}

program_folders() {
    local prog
    for prog in $(program_names); do program_field "$prog" folder; done
}

program_words() {
    local n=$# i=0 out="" word
    for word in "$@"; do
        i=$((i + 1))
        if [ $i = 1 ]; then out=$word
        elif [ $i = "$n" ]; then out="$out and $word"
        else out="$out, $word"; fi
    done
    printf '%s\n' "$out"
}
