#!/usr/bin/env bash
# The console ends up above the board after start-up when their saved places overlap:
# the real dor4 under Xvfb, first with openbox, then without a window manager.
# Arguments: the dor4 executable, the source folder.
set -u
exe=$1
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
need_tools Xvfb openbox xdotool xprop xwininfo

source "$(dirname "${BASH_SOURCE[0]}")/askquit.sh"

need_desktop

mkdir -p "$work/bin" "$work/data"
cp "$exe" "$work/bin/dor4"
ini=$work/bin/dor4.in4

start() {
    start_dor4
    board=
    for _ in $(seq 100); do
        board=$(xdotool search --name '^ナナホシ - 型番:dor4$' 2>/dev/null | head -1)
        [ -n "$board" ] && break
        sleep 0.1
    done
    [ -n "$board" ] || fail "the board did not appear"
}

quit() {
    ask_quit || fail "no quit question"
    sleep 0.5
    xdotool windowactivate --sync "$box" key Return
    until_ok 300 sh -c "! kill -0 $app 2>/dev/null" || fail "dor4 still runs after Yes"
    wait $app || fail "dor4 ended with status $?"
}

# Whether the console's top-level window lies above the board's.
console_above() { above "$console" "$board"; }

# ---- a first run leaves the two windows overlapping --------------------------------------
start
xdotool windowmove "$board" 20 10
xdotool windowmove "$console" 100 80
sleep 0.5
quit
[ -f "$ini" ] || fail "no settings file after the quit"

# ---- with openbox ---------------------------------------------------------------------------
start
until_ok 300 console_above || fail "with openbox the console stays behind the board"
sleep 1
console_above || fail "with openbox the console fell behind the board"
echo "openbox: the console is above the board"

# The options dialog, minimised by the window manager, comes straight back.
xdotool mousemove --window "$console" 258 160 click 1   # 設定...
opt=$(wait_window オプション)
[ -n "$opt" ] || fail "the options dialog did not open"
xprop -id "$opt" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$console")" || fail "the options dialog is not transient for the console"
xdotool windowminimize "$opt"
normal() { xprop -id "$opt" WM_STATE | grep -q 'window state: Normal'; }
sleep 0.5
until_ok 300 normal || fail "the options dialog stayed minimised"
echo "openbox: the minimised options dialog came back"
xdotool windowactivate --sync "$opt" key Escape
until_ok 300 sh -c "! xdotool search --onlyvisible --name '^オプション\$' >/dev/null 2>&1" || fail "Esc did not close the options dialog"
quit

# ---- without a window manager -----------------------------------------------------------------
kill -9 $wm 2>/dev/null
sleep 0.5
start
until_ok 300 console_above || fail "without a window manager the console stays behind the board"
sleep 1
console_above || fail "without a window manager the console fell behind the board"
echo "no window manager: the console is above the board"
kill -9 $app 2>/dev/null
echo "PASS"
