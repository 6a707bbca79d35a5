/*
 * Feeds each fuzzer input to fuzzcheck::yomilist as a reading list.
 */
#include "check_yomilist.h"

DOR4_FUZZ_MAIN(fuzzcheck::yomilist)
