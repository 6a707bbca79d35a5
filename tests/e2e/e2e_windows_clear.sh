#!/usr/bin/env bash
# The windows beside the board on one screen, in the real dor4 under Xvfb with openbox:
# the stop-name window moves clear of a board that grows to 150 %, and after F11 the
# console and the stop-name window stay above the full-screen board.
# Arguments: the dor4 executable, the source folder.
set -u
exe=$1
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
need_tools Xvfb openbox xdotool xprop xwininfo

need_desktop

mkdir -p "$work/bin" "$work/data"
cp "$exe" "$work/bin/dor4"
start_dor4
board=$(wait_window 'ナナホシ - 型番:dor4')
[ -n "$board" ] || fail "the board did not appear"
sleep 1

# The stop-name window, from the console's menu (its first entry).
xdotool mousemove --window "$console" 20 20 click 3
sleep 0.5
xdotool key Down Return
chimei=$(wait_window 停留所名表示器 10)
[ -n "$chimei" ] || fail "the stop-name window did not open"

rect() { eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"; echo "$X $Y $WIDTH $HEIGHT"; }
overlap() {
    read -r ax ay aw ah <<<"$(rect "$1")"
    read -r bx by bw bh <<<"$(rect "$2")"
    [ $ax -lt $((bx + bw)) ] && [ $bx -lt $((ax + aw)) ] && [ $ay -lt $((by + bh)) ] && [ $by -lt $((ay + ah)) ]
}
inside() {
    read -r x y w h <<<"$(rect "$1")"
    [ $x -ge 0 ] && [ $y -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 800 ]
}
grown() { read -r _ _ w h <<<"$(rect "$board")"; [ "$w,$h" = "1106,461" ]; }

# 表示サイズ → 150% from the board's own menu.
xdotool mousemove --window "$board" 5 5 click 3
sleep 0.5
xdotool key Down Right Down Return
until_ok 100 grown || fail "the board did not grow to 1106 x 461: $(rect "$board")"
for _ in $(seq 50); do overlap "$chimei" "$board" || break; sleep 0.1; done
overlap "$chimei" "$board" && fail "the stop-name window stays behind the grown board: $(rect "$chimei") / $(rect "$board")"
inside "$chimei" || fail "the stop-name window left the screen: $(rect "$chimei")"
echo "150 %: the stop-name window beside the board at $(rect "$chimei")"

full() { read -r _ _ w h <<<"$(rect "$board")"; [ "$w,$h" = "1280,800" ]; }

xdotool windowactivate --sync "$board" key F11
until_ok 100 full || fail "F11: the board does not fill the screen: $(rect "$board")"
sleep 1
above "$console" "$board" || fail "F11: the console is behind the full-screen board"
above "$chimei" "$board" || fail "F11: the stop-name window is behind the full-screen board"
echo "F11: the console and the stop-name window above the full-screen board"

kill -TERM $app
until_ok 300 sh -c "! kill -0 $app 2>/dev/null" || fail "dor4 still runs after SIGTERM"
echo "PASS"
