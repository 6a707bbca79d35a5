/*
 * Runs fuzzcheck::gtfs once on the bytes of each fuzzer input.
 */
#include "check_gtfs.h"

DOR4_FUZZ_MAIN(fuzzcheck::gtfs)
