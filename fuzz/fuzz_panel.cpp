/*
 * Runs fuzzcheck::panel once on the bytes of each fuzzer input.
 */
#include "check_panel.h"

DOR4_FUZZ_MAIN(fuzzcheck::panel)
