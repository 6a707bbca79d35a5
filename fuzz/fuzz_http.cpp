/*
 * Hands each input the fuzzer makes to the HTTP request check.
 */
#include "check_http.h"

DOR4_FUZZ_MAIN(fuzzcheck::http)
