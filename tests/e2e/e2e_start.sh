#!/usr/bin/env bash
# Starts dor4 under Xvfb, takes a screenshot and checks that a window was drawn.
set -u
exe=$1; top=$2
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
work=$(mktemp -d); trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
disp=:$((90 + RANDOM % 100))
Xvfb $disp -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
for i in $(seq 50); do xdpyinfo -display $disp >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo -display $disp >/dev/null 2>&1 || { echo "SKIP: no X server could be started"; exit 77; }
cp "$exe" "$work/"
( cd "$top/sample" 2>/dev/null || cd "$work"; DISPLAY=$disp SDL_AUDIODRIVER=dummy exec "$work/$(basename "$exe")" ) >"$work/log" 2>&1 & app=$!
sleep 3
kill -0 $app 2>/dev/null || { echo "dor4 exited early:"; cat "$work/log"; exit 1; }
shot=${E2E_SHOT_DIR:-$work}/e2e_start.png
DISPLAY=$disp import -window root "$shot" 2>/dev/null || xwd -root -display $disp | convert xwd:- "$shot"
# The board's top-left corner must be drawn (not the black of an empty screen).
px=$(convert "$shot" -format '%[pixel:p{10,10}]' info:)
echo "pixel at 10,10: $px"
[ "$px" != "srgb(0,0,0)" ] && [ "$px" != "black" ] || { echo "nothing drawn at the board's place"; exit 1; }
echo "1 passed, 0 failed"
