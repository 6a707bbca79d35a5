/*
 * Runs fuzzcheck::reading once on the bytes of each fuzzer input.
 */
#include "check_reading.h"

DOR4_FUZZ_MAIN(fuzzcheck::reading)
