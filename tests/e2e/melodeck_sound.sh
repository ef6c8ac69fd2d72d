#!/usr/bin/env bash
# melodeck's sound through a real ALSA device: ALSA's file plugin, set up as
# the default device in a temporary HOME, keeps every sample the program
# sends.  The start-up tune and two note keys must come out at the pitches
# and lengths of the tone log that the same keys give on the virtual
# platform.  Skipped where the program is built without ALSA.
set -u
BIN_DIR=$(cd "${1:?usage: melodeck_sound.sh BIN_DIR}" 2>/dev/null && pwd)
PROG="$BIN_DIR/melodeck"
SESSION=melodeck-sound
. "$(dirname "$0")/lib/session.sh"
. "$(dirname "$0")/lib/melodeck_notes.sh"
[ -x "$PROG" ] || fail "no $PROG"
[ -x "$BIN_DIR/headless" ] && [ -x "$BIN_DIR/pcm_tones" ] || fail "no headless or pcm_tones in $BIN_DIR"
ldd "$PROG" | grep -q libasound || { echo "melodeck is built without ALSA: skipped"; exit 77; }
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT

cat >"$WORK/.asoundrc" <<CONF
pcm.!default { type file; slave.pcm "null"; file "$WORK/OUT"; format "raw" }
CONF
start_session 100 30 "$WORK" "HOME=$WORK XDG_CONFIG_HOME=$WORK $PROG"
play_notes 5
wait_for "EXITED 0" 5
[ -s "$WORK/OUT" ] || fail "nothing reached the device"

check_tones "$BIN_DIR" "$WORK/OUT" "$WORK"
exit 0
