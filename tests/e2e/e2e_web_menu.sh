#!/usr/bin/env bash
# ブラウザ表示 (Web) on the console's menu: the web server starts at once, the choice is kept
# in the side file and starts it again at the next start; switched off, it stops and the
# next start has none. The real dor4 under Xvfb with openbox, driven by keys and clicks.
# Arguments: the dor4 executable, the source folder.
set -u
exe=$1
src=$2

source "$src/tests/e2e/desktop.sh"
fail_goes_on=1
need_tools Xvfb openbox xdotool xprop curl
need_desktop

mkdir -p "$work/bin" "$work/data"
cp "$exe" "$work/bin/dor4"
cp "$src/sample/1.hy3" "$src/sample/1tp.csv" "$work/data/"
side=$work/bin/dor4web.ini
port=$((20000 + RANDOM % 20000))
printf '[web]\nserve=127.0.0.1:%s\n' "$port" >"$side"

start() {
    start_dor4 || return 1
}
stop() {
    kill -TERM "$app"
    timeout 10 tail --pid="$app" -f /dev/null
    wait "$app" 2>/dev/null
}
# The third entry from the bottom of the console's menu: above 操作キー一覧... and ダイヤ運行....
toggle() {
    xdotool mousemove --window "$console" 20 20 click 3
    sleep 0.5
    xdotool key Up Up Up Return
}
serving() { curl -s -m 2 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/state" | grep -q 200; }

start && {
    serving && fail "the server runs before it was switched on"
    toggle
    until_ok 50 serving || fail "the menu did not start the server"
    grep -q '^on=true' "$side" || fail "the side file does not keep it on: $(cat "$side")"
    grep -q "^serve=127.0.0.1:$port" "$side" || fail "the side file lost its address: $(cat "$side")"
    stop
}
start && {
    until_ok 50 serving || fail "the side file did not start the server at the next start"
    toggle
    until_ok 50 sh -c "! curl -s -m 1 -o /dev/null http://127.0.0.1:$port/state" || fail "the menu did not stop the server"
    grep -q '^on=false' "$side" || fail "the side file does not keep it off: $(cat "$side")"
    stop
}
start && {
    sleep 2
    serving && fail "the server runs at a start after it was switched off"
    stop
}
[ "$failures" = 0 ] || exit 1
echo PASS
