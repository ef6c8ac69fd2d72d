#!/usr/bin/env bash
# melodeck.exe's sound through wine's audio driver (winealsa) into ALSA's
# file plugin, set up as the default device in a temporary HOME (through a
# plug, so the samples come out 16-bit mono at the synthesiser's rate): the
# start-up tune and two note keys must come out at the pitches and lengths
# of the tone log that the same keys give on the virtual platform.
# Usage: sound.sh WINDOWS_BIN_DIR NATIVE_BIN_DIR   (WINEPREFIX set)
set -u
WIN_BIN=$(cd "${1:?usage: sound.sh WINDOWS_BIN_DIR NATIVE_BIN_DIR}" && pwd)
BIN_DIR=$(cd "${2:?}" && pwd)
SESSION=wine-sound
. "$(dirname "$0")/../e2e/lib/session.sh"
. "$(dirname "$0")/../e2e/lib/melodeck_notes.sh"
[ -x "$BIN_DIR/headless" ] && [ -x "$BIN_DIR/pcm_tones" ] || fail "no headless or pcm_tones in $BIN_DIR"
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT
cat >"$WORK/.asoundrc" <<CONF
pcm.!default { type plug; slave { pcm "capture"; format S16_LE; channels 1; rate 44100 } }
pcm.capture { type file; slave.pcm "null"; file "$WORK/OUT"; format "raw" }
CONF
start_session 80 25 "$WORK" "HOME=$WORK WINEPREFIX=$WINEPREFIX WINEDEBUG=-all wine $WIN_BIN/melodeck.exe 2>$WORK/stderr"
play_notes 20
for _ in $(seq 50); do T capture-pane -p -J -t "$SESSION" | grep -qF "EXITED 0" && break; sleep 0.2; done
T capture-pane -p -J -t "$SESSION" | grep -qF "EXITED 0" || fail "Q did not end melodeck with 0"
[ -s "$WORK/OUT" ] || fail "nothing reached the device through wine"
check_tones "$BIN_DIR" "$WORK/OUT" "$WORK"
echo "ok   melodeck's sound through wine's audio"
