#!/usr/bin/env bash
# Every end of the real dor4 with a timetable run going, its window and the stop-name
# window open: はい to the quit question, SIGTERM, and SIGTERM right after はい. Each time
# every window goes and the process ends within 2 s with status 0; after はい the
# stop-name window is kept as shown for the next start. Under Xvfb with openbox.
# Arguments: the dor4 executable, the source folder.
set -u
exe=$1
src=$2

source "$src/tests/e2e/desktop.sh"
source "$src/tests/e2e/askquit.sh"
fail_goes_on=1
need_tools Xvfb openbox xdotool xprop
need_desktop

mkdir -p "$work/bin" "$work/data"
cp "$exe" "$work/bin/dor4"
cp "$src/sample/1.hy3" "$src/sample/1tp.csv" "$src/sample/1dia.csv" "$work/data/"
side=$work/bin/dor4chimei.ini

# The console's own menu, entry by keys: Down from the top for the first, Up for the last.
console_menu() {
    xdotool mousemove --window "$console" 20 20 click 3
    sleep 0.5
    xdotool key "$1" Return
}

# dor4 with route 1 set, the stop-name window on and a run of the first trip going.
start_running() {
    rm -f "$work/bin/dor4.in4" "$side"
    start_dor4 || return 1
    xdotool windowactivate --sync "$console" type r1s1
    xdotool key Return
    sleep 4  # the lamp test
    console_menu Down  # 停留所名表示器
    [ -n "$(wait_window 停留所名表示器 10)" ] ||
        { fail "the stop-name window did not open"; return 1; }
    console_menu Up  # ダイヤ運行...
    dia=$(wait_window ダイヤ運行 10)
    [ -n "$dia" ] || { fail "the run window did not open"; return 1; }
    xdotool windowactivate --sync "$dia"
    sleep 0.3
    xdotool key Tab Tab Tab Tab space  # 開始
    sleep 1
}

# Waits for the end: within 2 s of $t0, status 0.
ended() {
    local what=$1 ms status
    while kill -0 "$app" 2>/dev/null; do
        [ "$(( ($(date +%s%N) - t0) / 1000000 ))" -gt 10000 ] && { kill -9 "$app"; break; }
        sleep 0.02
    done
    wait "$app"
    status=$?
    ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    [ "$status" = 0 ] || fail "$what: ended with status $status"
    [ "$ms" -le 2000 ] || fail "$what: took $ms ms to end"
    echo "$what: ended in $ms ms with status $status"
}

answer_yes() {
    ask_quit || { fail "$1: no quit question"; return 1; }
    t0=$(date +%s%N)
    xdotool windowactivate --sync "$box" key Return  # はい is the default
}

start_running && answer_yes "はい" && {
    ended "はい"
    grep -q '^shown=true' "$side" 2>/dev/null || fail "はい: the stop-name window was kept as $(grep shown "$side" 2>/dev/null)"
}

start_running && {
    t0=$(date +%s%N)
    kill -TERM "$app"
    ended "SIGTERM"
}

start_running && answer_yes "SIGTERM right after はい" && {
    kill -TERM "$app" 2>/dev/null
    ended "SIGTERM right after はい"
}

[ "$failures" = 0 ] || exit 1
echo PASS
