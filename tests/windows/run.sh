#!/usr/bin/env bash
# The Windows programs' tests under wine, after tools/windows.sh has built
# build-windows/ (the programs, the unit tests, the zip and the installer):
# the unit tests (ctest, wine as the emulator), the zip's contents, the
# programs' screens against the headless runner's, their sound, and the
# installer.  A throwaway wine prefix under the build folder.  Ends with a
# line "windows: N passed, N failed".
# Usage: run.sh BUILD_WINDOWS NATIVE_BIN_DIR
set -u
BUILD=$(cd "${1:?usage: run.sh BUILD_WINDOWS NATIVE_BIN_DIR}" && pwd)
NATIVE=$(cd "${2:?}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/../../tools/programs.sh"
# The headless runner shows a UTF-8 book in every script; this host keeps
# the PC's look until it draws cells beyond code page 437, so the screens
# it is compared with are the runner's in that look.
export VERMO_PC_LOOK=1
passed=0
failed=0
for tool in wine tmux python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool here: the Windows programs cannot be tested"; echo "windows: 0 passed, 1 failed"; exit 1; }
done
export WINEPREFIX=$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d
# The prefix is made once; a later run finds it ready.
wine "$BUILD/bin/vermo.exe" --version >/dev/null 2>&1 || wine "$BUILD/bin/vermo.exe" --version >/dev/null 2>&1

count() {   # count NAME STATUS
    if [ "$2" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL $1"; fi
}

# The unit tests: each binary one test of ctest.
(cd "$BUILD" && ctest --output-on-failure --timeout 300) >"$BUILD/ctest.log" 2>&1
total=$(sed -n 's/.* tests* failed out of \([0-9]*\).*/\1/p' "$BUILD/ctest.log" | tail -1)
fails=$(sed -n 's/.*, \([0-9]*\) tests* failed out of.*/\1/p' "$BUILD/ctest.log" | tail -1)
if [ -n "$total" ]; then
    grep -E "tests passed|\(Failed\)" "$BUILD/ctest.log"
    passed=$((passed + total - fails))
    failed=$((failed + fails))
else
    cat "$BUILD/ctest.log"
    failed=$((failed + 1))
fi

# The zip: the programs, each with its icon and version, the sample
# book, and README.txt and LICENSES.txt in CRLF.
python3 - "$BUILD"/pcprograms-*-win64.zip $(program_names) <<'PY'
import re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
programs = sys.argv[2:]
version = re.search(r"pcprograms-(.*)-win64", sys.argv[1]).group(1)
names = {n.split("/", 1)[1]: n for n in z.namelist() if "/" in n}
want = {prog + ".exe" for prog in programs} | {"README.txt", "LICENSES.txt", "book/BOOK.CFG", "book/almanac.txt"}
missing = want - set(names)
if missing:
    sys.exit(f"the zip lacks {sorted(missing)}")
for text in ("README.txt", "LICENSES.txt"):
    data = z.read(names[text])
    bare_lf = data.replace(b"\r\n", b"").count(b"\n")
    if bare_lf or b"\r\n" not in data:
        sys.exit(f"its {text} has {bare_lf} lines without CR")
for prog in programs:
    exe = z.read(names[prog + ".exe"])
    u16 = lambda s: s.encode("utf-16-le")
    if b"\x89PNG\r\n\x1a\n" not in exe or u16("FileVersion") not in exe or u16(version + "\0") not in exe \
            or u16(prog + ".exe") not in exe:
        sys.exit(f"{prog}.exe has no icon or no version {version} in its resources")
print("ok   the zip's contents")
PY
count "the zip's contents" $?

# Made again a little later, in another time zone, vermo linked again and
# every file staged afresh, the zip and the installer are the same bytes.
(
    set -e
    again=$(mktemp -d)
    trap 'rm -rf "$again"' EXIT
    cp "$BUILD"/pcprograms-*-win64.zip "$BUILD"/pcprograms-*-win64.exe "$again"/
    sleep 1
    rm -f "$BUILD/bin/vermo.exe"
    cmake --build "$BUILD" --target vermo >/dev/null
    (cd "$BUILD" && TZ=Asia/Tokyo cpack >/dev/null)
    for f in "$again"/*; do
        cmp "$f" "$BUILD/$(basename "$f")" || exit 1
    done
)
count "the zip and the installer made again are the same bytes" $?

out=$(python3 "$HERE/wine_screens.py" "$BUILD/bin" "$NATIVE/headless")
echo "$out"
passed=$((passed + $(grep -c '^ok ' <<<"$out")))
failed=$((failed + $(grep -c '^FAIL ' <<<"$out")))
grep -qE '^(ok|FAIL) ' <<<"$out" || failed=$((failed + 1))

# The sound goes through wine's ALSA driver: not left out here.
(unset WINEDLLOVERRIDES; bash "$HERE/sound.sh" "$BUILD/bin" "$NATIVE")
count "melodeck's sound through wine's audio" $?

bash "$HERE/installer.sh" "$(ls "$BUILD"/pcprograms-*-win64.exe | head -1)" "$BUILD/wine-installer"
count "the installer" $?

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
