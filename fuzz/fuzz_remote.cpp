/*
 * Hands each input the fuzzer makes to the remote command check.
 */
#include "check_remote.h"

DOR4_FUZZ_MAIN(fuzzcheck::remote)
