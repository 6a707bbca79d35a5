/*
 * Feeds each fuzzer input to fuzzcheck::route as a fare file.
 */
#include "check_route.h"

DOR4_FUZZ_MAIN(fuzzcheck::route)
