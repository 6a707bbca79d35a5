/*
 * Feeds each fuzzer input to fuzzcheck::tape as an announcement file.
 */
#include "check_tape.h"

DOR4_FUZZ_MAIN(fuzzcheck::tape)
