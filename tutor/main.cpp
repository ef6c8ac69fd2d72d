/*
 * Hands control to the tutor and returns when it does.
 */
#include "tutor/tutor.h"

void fretlark_main() { tutor::run_tutor(); }
