#!/usr/bin/env bash
# The documents' relative links (README.md, docs/*.md, bench/README.md):
# each names a file or folder that exists, relative to the document.  Links
# to other sites and to a place in the same document are left alone, and so
# is text in code.  The checker is first run on a fixture with one good and
# one broken link, which it must tell apart.
# Usage: doc_links.sh [BIN_DIR BUILD_DIR]   (both unused: no build is needed)
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The link targets of a Markdown file, a line each: fenced blocks and code
# spans dropped, then every ](target) and ](target "title").
link_targets() {
    awk '/^[[:space:]]*```/ { fenced = !fenced; next } !fenced' "$1" |
        sed 's/`[^`]*`//g' |
        grep -o '\]([^)]*)' |
        sed 's/^\](//; s/)$//; s/[[:space:]].*$//'
}

# broken_links FILE...: prints "FILE: TARGET" for each relative link whose
# file is missing; counts the links seen in $seen.
seen=0
broken_links() {
    local file target path
    for file in "$@"; do
        while IFS= read -r target; do
            case $target in
                '' | '#'* | *://* | mailto:*) continue ;;
            esac
            seen=$((seen + 1))
            path=${target%%#*}
            [ -e "$(dirname "$file")/$path" ] || echo "$file: $target"
        done < <(link_targets "$file")
    done
}

# The checker on a fixture: a good link, a link in code and one to another
# site pass; the broken one is found, and only it.
fixture=$(mktemp -d) || exit 1
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/docs"
echo "# there" >"$fixture/docs/there.md"
cat >"$fixture/docs/here.md" <<'EOF'
See [there](there.md#a-part), ![a picture](../missing/picture.svg "its title"),
`[not a link](nowhere.md)`, [a site](https://example.org/x.md) and [a part](#a-part).

```
[in a block](nowhere.md)
```
EOF
found=$(broken_links "$fixture/docs/here.md")
[ "$found" = "$fixture/docs/here.md: ../missing/picture.svg" ] ||
    fail "the checker on its fixture found: ${found:-nothing}"

seen=0
docs=("$ROOT/README.md" "$ROOT"/docs/*.md "$ROOT/bench/README.md")
for doc in "${docs[@]}"; do
    [ -f "$doc" ] || fail "no document $doc"
done
found=$(broken_links "${docs[@]}")
[ -z "$found" ] || fail "broken links:"$'\n'"${found//$ROOT\//}"
# The README links to the documents; a count of none means the links were
# not read at all.
links=$(broken_links "$ROOT/README.md" >/dev/null; echo "$seen")
[ "$links" -gt 0 ] || fail "no links read in README.md"
[ $failed -eq 0 ] && echo "doc_links: every link of ${#docs[@]} documents names a file"
exit $failed
