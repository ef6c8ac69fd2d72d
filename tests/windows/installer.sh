#!/usr/bin/env bash
# The installer under wine in a wine prefix of its own: installed silently
# (/S) into Program Files with a Start-menu entry for each program and an
# uninstall entry with its icon, folder and size, the installed vermo
# started from its folder on the sample book (in tmux: its menu shown, Esc
# ending it with status 0), installed again elsewhere (the first install
# removed), then the uninstaller run silently, leaving no file, no copy of
# itself and no registry key behind.
# Usage: installer.sh INSTALLER.exe PREFIX-DIR
set -u
INSTALLER=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/../../tools/programs.sh"
# shellcheck disable=SC2046
PROGRAMS=$(program_names) PROGRAM_WORDS=$(program_words $(program_names))
[ -f "$INSTALLER" ] || fail "no installer $INSTALLER"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
C="$WINEPREFIX/drive_c"
# Every file and folder of the prefix but the temporary ones and the
# registry's own files (which change with each wine run).
listing() { (cd "$C" && find . -path ./users/*/Temp -prune -o -path ./windows/temp -prune -o -print | sort); }
listing > "$WINEPREFIX/before"

wine "$INSTALLER" /S >/dev/null 2>&1
wineserver -w
DIR="$C/Program Files/pcprograms"
for f in $(sed 's/$/.exe/' <<<"$PROGRAMS") README.txt LICENSES.txt book/BOOK.CFG book/almanac.txt Uninstall.exe; do
    [ -f "$DIR/$f" ] || fail "not installed: $f"
done
MENU="$C/ProgramData/Microsoft/Windows/Start Menu/Programs/$PROGRAM_WORDS"
for p in $PROGRAMS; do
    [ -f "$MENU/$p.lnk" ] || fail "no Start-menu entry for $p"
done
KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\pcprograms'
# value NAME: the uninstall entry's value NAME ("" when it has none).
value() { wine reg query "$KEY" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
[ -n "$(value UninstallString)" ] || fail "no uninstall entry in the registry"
# The entry's icon is a program's, its folder and size are given.
icon=$(value DisplayIcon)
[ "$icon" = 'C:\Program Files\pcprograms\vermo.exe' ] || fail "DisplayIcon is '$icon'"
[ "$(value InstallLocation)" = 'C:\Program Files\pcprograms' ] || fail "InstallLocation is '$(value InstallLocation)'"
size=$(value EstimatedSize)
[ -n "$size" ] && [ $((size)) -gt 100 ] || fail "EstimatedSize is '$size' (KB)"

# The installed reader, from its folder, on the sample book.
SOCKET=installer-$$
T() { tmux -L "$SOCKET" "$@"; }
trap 'T kill-server >/dev/null 2>&1' EXIT
T new-session -d -s w -x 80 -y 25 -c "$DIR" \
    "WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d wine ./vermo.exe book 2>/dev/null; echo EXITED \$?; sleep 60"
seen=0
for _ in $(seq 150); do
    T capture-pane -p -t w | grep -qF "Use arrow keys to select chapter," && { seen=1; break; }
    sleep 0.2
done
[ "$seen" = 1 ] || { T capture-pane -p -t w; fail "the installed vermo showed no menu"; }
T capture-pane -p -t w | grep -qF "The Lantern Book" || fail "the installed vermo has no sample book"
T send-keys -t w Escape
for _ in $(seq 100); do
    T capture-pane -p -J -t w | grep -qF "EXITED 0" && break
    sleep 0.2
done
T capture-pane -p -J -t w | grep -qF "EXITED 0" || { T capture-pane -p -t w; fail "Esc did not end vermo with 0"; }
T kill-server
wineserver -w

# Installed again into a folder of two new levels: the earlier install
# goes whole, its uninstaller too.
OTHER="$C/Other"
wine "$INSTALLER" /S '/D=C:\Other\Place\pcprograms' >/dev/null 2>&1
wineserver -w
[ -e "$DIR" ] && fail "the earlier install is still there: $(cd "$DIR" && find . | head)"
[ -f "$OTHER/Place/pcprograms/vermo.exe" ] || fail "nothing installed in C:\Other\Place\pcprograms"
[ "$(value InstallLocation)" = 'C:\Other\Place\pcprograms' ] || fail "InstallLocation is '$(value InstallLocation)'"

# The uninstaller copies itself to %TEMP% and removes the folder from
# there, the folders the installer made above it, then its copy.
wine "$OTHER/Place/pcprograms/Uninstall.exe" /S >/dev/null 2>&1
TEMPS=$(find "$C/users" -maxdepth 3 -type d -name Temp)
copies() { find $TEMPS -maxdepth 1 -name '~nsu*' 2>/dev/null; }
for _ in $(seq 150); do
    [ -e "$OTHER" ] || [ -n "$(copies)" ] || break
    sleep 0.2
done
wineserver -w
[ -e "$OTHER" ] && fail "the install folder is still there: $(cd "$OTHER" && find . | head)"
[ -n "$(copies)" ] && fail "the uninstaller's copy is still there: $(copies)"
wine reg query 'HKLM\Software\pcprograms developers' >/dev/null 2>&1 && fail "the vendor's registry key is still there"
[ -e "$MENU" ] && fail "the Start-menu folder is still there"
wine reg query "$KEY" >/dev/null 2>&1 && fail "the uninstall entry is still in the registry"
listing > "$WINEPREFIX/after"
diff "$WINEPREFIX/before" "$WINEPREFIX/after" > "$WINEPREFIX/left" || fail "left behind: $(head "$WINEPREFIX/left")"
echo "ok   the installer, the installed vermo and the uninstaller"
