# Sourced after session.sh by fretlark's runs.

# to_menu: at the name question, "ada" typed and Enter, then each of the
# four introduction pages continued once it shows, up to the main menu.
to_menu() {
    wait_for "Please type in your first name" 10
    T send-keys -t "$SESSION" -l "ada"
    wait_for "then press enter? ada"
    press Enter "Hello there Ada."
    wait_for "Let us make a start."
    press Space "in its natural order."
    press Space "section of interest."
    press Space "press 1 to begin."
    press Space "CHOOSE A NUMBER (1-7)"
}
