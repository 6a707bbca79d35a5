/*
 * Runs fuzzcheck::dia once on the bytes of each fuzzer input.
 */
#include "check_dia.h"

DOR4_FUZZ_MAIN(fuzzcheck::dia)
