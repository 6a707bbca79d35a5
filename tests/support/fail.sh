# Sourced by the shell tests; not a test of its own. fail WHAT... says "FAIL: WHAT", then
# (where the script defines one) fail_more, then the lines of the log $fail_log where the
# script names one, each led by "  $fail_name: " (dor4 unless set); then it ends the test
# with status 1. A script that sets fail_goes_on=1 goes on instead, each fault counted in
# $failures, and ends with `[ "$failures" = 0 ] || exit 1`.
failures=0
fail() {
    echo "FAIL: $*"
    if declare -F fail_more >/dev/null; then fail_more; fi
    if [ -n "${fail_log:-}" ] && [ -f "$fail_log" ]; then sed "s/^/  ${fail_name:-dor4}: /" "$fail_log"; fi
    [ "${fail_goes_on:-}" = 1 ] || exit 1
    failures=$((failures + 1))
}
