#!/usr/bin/env bash
# The programs are listed once, in cmake/programs.list: every program there
# has its folder, its manual page and its icon; no file of the tree but the
# list and the prose (the docs, the manual pages, the changelog and the
# copyright) names every program (or every folder) on one line, as a
# hand-written copy of the list would; and the files that are made from
# the list name no program at all.  The check is also run on a small tree
# with such copies, which it must find.
set -u
SOURCE_DIR="$(cd "$(dirname "$0")/../.." && pwd)"
. "$SOURCE_DIR/tools/programs.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Files whose per-program cases are written by hand, each case holding that
# program's own keys and screens: the terminal types' rows and the page's
# benchmark.
HAND_WRITTEN="tests/e2e/terminal_types.sh bench/web_page.js"
# The files made from the list, which name no program.
MADE_FROM_LIST="CMakeLists.txt cmake/programs.cmake console/CMakeLists.txt console/web/CMakeLists.txt
    console/host/CMakeLists.txt console/linux/CMakeLists.txt console/windows/CMakeLists.txt
    man/CMakeLists.txt bench/CMakeLists.txt tools/CMakeLists.txt tools/headless/CMakeLists.txt
    packaging/CMakeLists.txt packaging/menu_entry.desktop.in packaging/install_desktop_entry.cmake
    packaging/uninstall.cmake.in packaging/windows/CMakeLists.txt packaging/windows/LICENSES.txt
    packaging/windows/program.rc.in web/manifest.webmanifest.in
    tests/CMakeLists.txt tests/windows/CMakeLists.txt tests/e2e/lib/session.sh
    run tools/setup.sh tools/programs.sh tools/windows.sh tools/web.sh tools/pictures.sh"

# tree_files ROOT: the tree's files, a line each, relative to ROOT: git's
# when ROOT is a checkout, else every file but the build folders'.
tree_files() {
    if git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$1" ls-files --cached --others --exclude-standard
    else
        (cd "$1" && find . -type d \( -name '.git' -o -name 'build*' -o -name node_modules \) -prune -o -type f -print |
            sed 's|^\./||')
    fi
}

# copies ROOT WORD...: the lines of the tree's files (less the list, the
# prose and the hand-written cases) that name every WORD, as FILE:LINE:TEXT.
copies() {
    local root=$1 first=$2
    shift 2
    local files
    files=$(tree_files "$root" | grep -v -E '^cmake/programs\.list$|\.md$|^man/.*\.1$|^packaging/(changelog\.in|copyright)$|^tests/books/' |
        grep -v -x -F -f <(tr ' ' '\n' <<<"$HAND_WRITTEN" | grep .))
    [ -n "$files" ] || return 0
    local found word
    found=$(cd "$root" && tr '\n' '\0' <<<"$files" | xargs -0 grep -I -n -w -H -F -- "$first" 2>/dev/null)
    for word in "$@"; do
        found=$(grep -w -F -- "$word" <<<"$found")
    done
    [ -z "$found" ] || echo "$found"
}

# named ROOT WORD...: the lines of the files made from the list that name a
# WORD.
named() {
    local root=$1 file word
    shift
    for file in $MADE_FROM_LIST; do
        [ -f "$root/$file" ] || continue
        for word in "$@"; do
            grep -n -w -H -F -- "$word" "$root/$file" | sed "s|^$root/||"
        done
    done
}

# check ROOT: every fault of the tree at ROOT, a line each.
check() {
    local root=$1
    local -a programs folders
    mapfile -t programs < <(program_names)
    mapfile -t folders < <(program_folders)
    if [ ${#programs[@]} -ge 2 ]; then
        copies "$root" "${programs[@]}" | sed 's/^/names every program: /'
        copies "$root" "${folders[@]}" | sed 's/^/names every folder: /'
    fi
    named "$root" "${programs[@]}" | sed 's/^/made from the list, yet names a program: /'
}

# ---- the list --------------------------------------------------------------
mapfile -t programs < <(program_names)
[ ${#programs[@]} -ge 1 ] || fail "cmake/programs.list lists no program"
[ "$(printf '%s\n' "${programs[@]}" | sort -u | wc -l)" = ${#programs[@]} ] || fail "a program listed twice"
for prog in "${programs[@]}"; do
    folder=$(program_field "$prog" folder)
    [ -n "$folder" ] || { fail "$prog has no folder"; continue; }
    grep -qE "^add_console_program\($prog\)" "$SOURCE_DIR/$folder/CMakeLists.txt" 2>/dev/null ||
        fail "$folder/CMakeLists.txt does not make $prog with add_console_program($prog)"
    [ -f "$SOURCE_DIR/man/$prog.1" ] || fail "$prog has no manual page man/$prog.1"
    [ -f "$SOURCE_DIR/packaging/icons/$prog.svg" ] || fail "$prog has no icon packaging/icons/$prog.svg"
    for field in summary kind line about generic_name comment categories keywords keys; do
        [ -n "$(program_field "$prog" "$field")" ] || fail "$prog has no $field"
    done
    [[ "$(program_field "$prog" ctrl_c)" =~ ^(ends|key)$ ]] || fail "$prog: ctrl_c is neither ends nor key"
    sample=$(program_field "$prog" sample)
    [ -z "$sample" ] || [ -d "$SOURCE_DIR/$sample" ] || fail "$prog's sample $sample is no folder"
done
[ "$(sed -n 's/^package_icon yes$/&/p' "$PROGRAM_LIST" | wc -l)" = 1 ] || fail "not one program with package_icon yes"

# ---- the tree --------------------------------------------------------------
faults=$(check "$SOURCE_DIR")
[ -z "$faults" ] || fail "$faults"

# ---- the check finds copies ------------------------------------------------
# A small tree: a script with a hand-written list, a line of every folder,
# a file made from the list that names one program, and prose that may.
FIXTURE=$(mktemp -d)
trap 'rm -rf "$FIXTURE"' EXIT
mkdir -p "$FIXTURE/tools" "$FIXTURE/docs" "$FIXTURE/src"
echo "for p in ${programs[*]}; do echo \$p; done" >"$FIXTURE/src/loop.sh"
mapfile -t folders < <(program_folders)
echo "dirs = [$(printf "'%s', " "${folders[@]}")]" >"$FIXTURE/src/dirs.py"
echo "targets=${programs[0]}" >"$FIXTURE/tools/windows.sh"
echo "${programs[*]} are in the docs" >"$FIXTURE/docs/programs.md"
found=$(check "$FIXTURE")
grep -q "^names every program: src/loop.sh:1:" <<<"$found" || fail "the check missed a hand-written list: $found"
grep -q "^made from the list, yet names a program: tools/windows.sh:1:" <<<"$found" ||
    fail "the check missed a program named in a file made from the list: $found"
if [ ${#programs[@]} -ge 2 ]; then
    grep -q "^names every folder: src/dirs.py:1:" <<<"$found" || fail "the check missed a list of the folders: $found"
fi
grep -q "docs/programs.md" <<<"$found" && fail "the check took the prose for a copy: $found"

[ "$failures" = 0 ] || exit 1
echo "the list of ${#programs[@]} programs: ok"
