#!/bin/sh
# Runs one harness.
#   run.sh replay <fuzzer> <dir>...             every file in the folders, once each
#   run.sh fuzz <fuzzer> <seconds> <work> <dir>... new inputs go to <work>, crashes too
# FUZZ_ARGS adds options (scripts/fuzz: keep going after a crash).
set -eu
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mode=$1 fuzzer=$2
shift 2
if [ "$mode" = replay ]; then
  files=$(for d in "$@"; do [ -d "$d" ] && find "$d" -type f ! -name '.*' | sort; done)
  [ -z "$files" ] && { echo "nothing to replay"; exit 0; }
  # shellcheck disable=SC2086
  exec "$fuzzer" -timeout=10 $files
fi
seconds=$1 work=$2
shift 2
# A harness's dictionary sits beside the harnesses as <harness>.dict.
dict=$(cd "$(dirname "$0")" && pwd)/$(basename "$fuzzer" | sed 's/^fuzz_//').dict
[ -f "$dict" ] && set -- -dict="$dict" "$@"
mkdir -p "$work/corpus" "$work/crashes"
dirs=
for d in "$@"; do case $d in -*) dirs="$dirs $d" ;; *) [ -d "$d" ] && dirs="$dirs $d" ;; esac; done
# shellcheck disable=SC2086
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" ${FUZZ_ARGS:-} "$work/corpus" $dirs
