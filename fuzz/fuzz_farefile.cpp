/*
 * Runs fuzzcheck::farefile once on the bytes of each fuzzer input.
 */
#include "check_farefile.h"

DOR4_FUZZ_MAIN(fuzzcheck::farefile)
