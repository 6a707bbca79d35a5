/*
 * Runs fuzzcheck::plugin once on the bytes of each fuzzer input.
 */
#include "check_plugin.h"

DOR4_FUZZ_MAIN(fuzzcheck::plugin)
