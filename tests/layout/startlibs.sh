#!/usr/bin/env bash
# What the program loads when it starts: the libraries opened at their first use (sound,
# speech, FFmpeg for recording, with the codecs they pull in; the web server's module with
# Qt's network library, its WebSockets and the Kerberos stack behind them; the zip reader
# of the GTFS import, with libcrypto and libbz2) are none of
# them, and nothing beyond the pinned set (startlibs.txt) has joined.
#   startlibs.sh PROGRAM [PINNED]
set -u
program=$1
pinned=${2:-$(dirname "$0")/startlibs.txt}
command -v ldd >/dev/null || { echo "SKIP: ldd is not installed"; exit 77; }
libs=$(ldd "$program") || { echo "FAIL: ldd $program"; exit 1; }
# A list read from the right program at all: it shows the window toolkit.
grep -q 'libQt6Widgets\.so' <<<"$libs" || { echo "FAIL: no Qt in what $program loads:"; echo "$libs"; exit 1; }
fail=0
for lazy in libavcodec libavformat libavutil libavfilter libavdevice libswscale libswresample \
            libx264 libx265 libvpx libopus libdav1d libaom libSDL2 libSDL2_mixer libfluidsynth libespeak-ng libmecab \
            libQt6Network libQt6WebSockets libgssapi_krb5 libkrb5 libk5crypto libproxy libzip libcrypto libbz2; do
  if grep -q "^[[:space:]]*$lazy[.-]" <<<"$libs"; then echo "FAIL: $program loads $lazy at start"; fail=1; fi
done
# The names of what is loaded (the kernel's vDSO is no file).
names=$(awk '$1 !~ /^linux-vdso/ { n = $1; sub(/.*\//, "", n); print n }' <<<"$libs" | sort -u)
while read -r name; do
  grep -qxF "$name" <(grep -v '^#' "$pinned") || { echo "FAIL: $program now loads $name at start (not in $pinned)"; fail=1; }
done <<<"$names"
[ $fail = 0 ] && echo "PASS: $(wc -l <<<"$names") libraries at start, all of them pinned, none of those opened at first use"
exit $fail
