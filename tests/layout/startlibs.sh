#!/usr/bin/env bash
# What the program loads when it starts: the libraries opened at their first use (sound,
# speech, FFmpeg for recording, with the codecs they pull in) are none of them.
#   startlibs.sh PROGRAM
set -u
program=$1
command -v ldd >/dev/null || { echo "SKIP: ldd is not installed"; exit 77; }
libs=$(ldd "$program") || { echo "FAIL: ldd $program"; exit 1; }
# A list read from the right program at all: it shows the window toolkit.
grep -q 'libQt6Widgets\.so' <<<"$libs" || { echo "FAIL: no Qt in what $program loads:"; echo "$libs"; exit 1; }
fail=0
for lazy in libavcodec libavformat libavutil libavfilter libavdevice libswscale libswresample \
            libx264 libx265 libvpx libopus libdav1d libaom libSDL2 libSDL2_mixer libfluidsynth libespeak-ng libmecab; do
  if grep -q "^[[:space:]]*$lazy[.-]" <<<"$libs"; then echo "FAIL: $program loads $lazy at start"; fail=1; fi
done
[ $fail = 0 ] && echo "PASS: $(wc -l <<<"$libs") libraries at start, none of those opened at first use"
exit $fail
