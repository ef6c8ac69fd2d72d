# Sourced after session.sh by the runs that hear melodeck through a sound
# device: the same keys typed in the session and given to the headless
# runner, whose tone log the device's samples must match.

# play_notes FIRST_WAIT: at the instructions question (shown within
# FIRST_WAIT seconds) "n", then the notes 3 and 5 a second apart, then Q.
# The seconds between the keys are the user's, the same as the headless
# run's +1000: waits that nothing ends.
play_notes() {
    local note
    wait_for "Do you Want Instructions ? (Y/N)" "$1"
    T send-keys -t "$SESSION" n
    wait_for "Q = Quit" 5
    sleep 1
    for note in 3 5; do
        T send-keys -t "$SESSION" "$note"
        sleep 1
    done
    T send-keys -t "$SESSION" Q
}

# check_tones BIN_DIR SAMPLES WORK: the raw samples the device got are the
# tones the headless runner (in BIN_DIR) logs for the same keys.
check_tones() {
    "$1/headless" melodeck --keys '"n" +1000 "3" +1000 "5" +1000 "Q"' --sound "$3/tones" >/dev/null ||
        fail "headless run failed"
    # The start-up tune and the two notes, each with its silence after it.
    [ "$(awk '$2 > 0' "$3/tones" | wc -l)" -ge 5 ] || { cat "$3/tones"; fail "tone log too short"; }
    "$1/pcm_tones" "$2" "$3/tones" >"$3/compare" || { cat "$3/compare"; fail "the device got other tones than the log"; }
}
