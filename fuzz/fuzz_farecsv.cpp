/*
 * Runs fuzzcheck::farecsv once on the bytes of each fuzzer input.
 */
#include "check_farecsv.h"

DOR4_FUZZ_MAIN(fuzzcheck::farecsv)
