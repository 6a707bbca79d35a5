/*
 * Feeds each fuzzer input to fuzzcheck::settings as a settings file.
 */
#include "check_settings.h"

DOR4_FUZZ_MAIN(fuzzcheck::settings)
