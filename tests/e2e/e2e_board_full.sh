#!/usr/bin/env bash
# The board at a size and in full screen, in the real dor4 under Xvfb with openbox: the
# command line's size, F11 to full screen (on black, the board centred), Esc back to the
# window at its place, the side file, and a signal that ends the program without a question.
# Arguments: the dor4 executable, the source folder.
set -u
exe=$1
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
need_tools Xvfb openbox xdotool xprop import convert

need_desktop

mkdir -p "$work/bin" "$work/data"
cp "$exe" "$work/bin/dor4"
side=$work/bin/dor4board.ini

start_dor4 --board-size 150
board=$(wait_window 'ナナホシ - 型番:dor4')
[ -n "$board" ] || fail "the board did not appear"

geometry() { eval "$(xdotool getwindowgeometry --shell "$board" 2>/dev/null)"; }
sized() { geometry && [ "$WIDTH,$HEIGHT" = "$1" ]; }
pixel() { convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }

until_ok 300 sized 1106,461 || fail "--board-size 150: the board is ${WIDTH}x$HEIGHT, not 1106x461"
[ -e "$side" ] && fail "the command line wrote the side file"
xdotool windowmove "$board" 30 20
until_ok 100 sh -c "xdotool getwindowgeometry --shell $board | grep -q '^X=30$'" || fail "the board did not move"
echo "--board-size 150: a 1106 x 461 board"

xdotool windowactivate --sync "$board" key F11
until_ok 300 sized 1280,800 || fail "F11: the board is ${WIDTH}x$HEIGHT, not the whole screen"
sleep 1
import -window root "$work/shot.png"
# 1280 / 737: the board is 1280 x 533 with 133 rows of black above and below.
[ "$(pixel 640 60)" = "srgb(0,0,0)" ] || fail "F11: not black above the board ($(pixel 640 60))"
[ "$(pixel 640 740)" = "srgb(0,0,0)" ] || fail "F11: not black below the board ($(pixel 640 740))"
[ "$(pixel 640 400)" != "srgb(0,0,0)" ] || [ "$(pixel 10 400)" != "srgb(0,0,0)" ] || fail "F11: no board in the middle"
grep -q '^fullscreen=1$' "$side" || fail "full screen is not kept: $(cat "$side" 2>/dev/null)"
echo "F11: the board alone on the screen, centred on black"

xdotool windowactivate --sync "$board" key Escape
until_ok 300 sized 1106,461 || fail "Esc: the board is ${WIDTH}x$HEIGHT, not back at 1106x461"
until_ok 100 sh -c "xdotool getwindowgeometry --shell $board | grep -q '^X=30$'" || fail "Esc: the board is not back at its place"
grep -q '^size=150$' "$side" && grep -q '^fullscreen=0$' "$side" || fail "the side file holds: $(cat "$side")"
echo "Esc: back in its window at its place"

kill -TERM $app
until_ok 300 sh -c "! kill -0 $app 2>/dev/null" || fail "dor4 still runs after SIGTERM (a question: $(xdotool search --onlyvisible --name '^ナナホシの終了確認$' 2>/dev/null))"
[ -f "$work/bin/dor4.in4" ] || fail "no settings file after SIGTERM"
echo "PASS"
