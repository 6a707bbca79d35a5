#!/usr/bin/env bash
# The real dor4 under Xvfb and openbox, driven with real input events: the first start,
# a route set on the keypad, a few settings changed, the quit with its question, the
# settings file it leaves, and a second start that must bring everything back.
# Arguments: the dor4 executable, the source folder. Screenshots go to E2E_SHOT_DIR, or
# beside the executable.
set -u
exe=$1
shots=${E2E_SHOT_DIR:-$(dirname "$exe")}
for tool in Xvfb openbox xdotool import convert xdpyinfo od; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && sed 's/^/  dor4: /' "$work/log"; exit 1; }

n=$((150 + RANDOM % 100))
while [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb $DISPLAY -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "SKIP: no X server could be started"; exit 77; }
openbox >/dev/null 2>&1 & pids+=($!)
sleep 1

# The program and its settings file live in one folder; it runs in the fare data folder.
mkdir -p "$work/bin" "$work/data"
cp "$exe" "$work/bin/dor4"
ini=$work/bin/dor4.in4

# Route 7, four stops. Stop 3 is where a run from section 3 starts; its cells hold fares
# in elements 3, 5, 7 and 80, a fare in element 1 (below the section, never shown), and 0
# everywhere else.
le16() { local v=$(($1 & 0xFFFF)); printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8)))"; }
declare -A stop3=([1]=990 [3]=170 [5]=250 [7]=1230 [80]=500)
{
    le16 4
    for s in 1 2 3 4; do
        le16 1; printf "S"; le16 $s
        for c in $(seq 150); do
            if [ $s = 3 ]; then le16 ${stop3[$c]:-0}; else le16 $((c <= s ? 160 : 0)); fi
        done
    done
} >"$work/data/7.hy3"

start() {
    ( cd "$work/data" && SDL_AUDIODRIVER=dummy exec "$work/bin/dor4" ) >"$work/log" 2>&1 &
    app=$!
    pids+=($app)
    console=$(timeout 20 xdotool search --sync --onlyvisible --name '^集中操作盤$' | head -1)
    [ -n "$console" ] || fail "the console did not appear"
    sleep 1
}

# Client coordinates in twips, as the console is laid out; the keypad panel sits at
# 30, -60 inside the window.
click_tw() { xdotool mousemove --window "$console" $((($1 + 7) / 15)) $((($2 + 7) / 15)) click 1; sleep 0.3; }
key() { click_tw $((30 + $1 + 225)) $((-60 + $2 + 195)); }   # a keypad button, 450 × 390

quit() {
    xdotool windowactivate --sync "$console" key alt+F4
    box=$(timeout 10 xdotool search --sync --onlyvisible --name '^ナナホシの終了確認$' | head -1)
    [ -n "$box" ] || fail "no quit question"
    sleep 0.5
    xdotool windowactivate --sync "$box" key Return
    for _ in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
    kill -0 $app 2>/dev/null && fail "dor4 still runs after Yes"
    wait $app || fail "dor4 ended with status $?"
}

px() { echo $((($1 + 7) / 15)); }
degit_left=(0 390 1260 2115 2985 3855 4710 5580 6450 7305 8160 9030 9900)
degit_top=(0 600 1170 1725 2265 2835 3375 3945)
# Pixels of the lit-segment colour 0x72D2F8 inside price element i (52 × 20) of a shot.
lit_pixels() {
    local i=$1 shot=$2 x0=$3 y0=$4
    local x=$(($(px ${degit_left[$(((i - 1) % 12 + 1))]}) + x0)) y=$(($(px ${degit_top[$(((i - 1) / 12 + 1))]}) + y0))
    convert "$shot" -crop 52x20+$x+$y +repage -fuzz 12% -fill black +opaque 'rgb(248,210,114)' \
        -fill white -opaque 'rgb(248,210,114)' -format '%[fx:round(mean*w*h)]' info:
}

# ---- first start: no settings file -------------------------------------------------------
start
[ -e "$ini" ] && fail "a settings file exists before the first quit"
import -window root "$shots/e2e_start_first.png"
# Board at the top-left: its frame at 5, 5; console at the bottom-right: its client
# area ends at the screen's corner (the window manager's border is thin).
[ "$(convert "$shots/e2e_start_first.png" -format '%[pixel:p{5,5}]' info:)" != "srgb(0,0,0)" ] || fail "no board at the top-left"
eval "$(xdotool getwindowgeometry --shell "$console")"
[ $((X + WIDTH)) -ge 1270 ] && [ $((Y + HEIGHT)) -ge 790 ] || fail "console at $X,$Y ${WIDTH}x$HEIGHT, not bottom-right"
for i in $(seq 80); do
    [ "$(lit_pixels $i "$shots/e2e_start_first.png" 0 0)" = 0 ] || fail "element $i lit at the first start"
done
echo "first start: board top-left, console bottom-right, 80 blank elements"

# Route 7 from section 3: 系統 7 区間 3 リセット.
key 810 1815; key 330 570; key 1290 1815; key 1290 1395
click_tw $((30 + 330 + 690)) $((-60 + 2250 + 157))
sleep 5   # the 3 s lamp test, then the fares
import -window root "$shots/e2e_start_route.png"
for i in $(seq 80); do
    n=$(lit_pixels $i "$shots/e2e_start_route.png" 0 0)
    case $i in
        3|5|7|80) [ "$n" -gt 20 ] || fail "element $i shows no fare ($n lit pixels)";;
        *) [ "$n" = 0 ] || fail "element $i lit ($n pixels) where its fare is 0 or below the section";;
    esac
done
echo "route 7 from section 3: elements 3, 5, 7, 80 lit, the other 76 dark"

# Settings to carry over: late-night fare on, preview open, the scroll speed one up, the
# list panel in front, both windows moved.
click_tw $((3450 + 105 + 757)) $((780 + 1125 + 135))      # 深夜料金
click_tw $((3450 + 120 + 60)) $((780 + 405 + 90))         # speed bar's left arrow
xdotool mousemove --window "$console" 10 60 click --repeat 2 --delay 100 1; sleep 0.3   # swap the panels
click_tw $((4935 + 165)) $((45 + 150))                    # >> preview
board=$(xdotool search --name '^ナナホシ - 型番:dor4$' | head -1)
[ -n "$board" ] || fail "no board window"
xdotool windowmove "$board" 16 24
xdotool windowmove "$console" 200 300
sleep 0.5
import -window root "$shots/e2e_start_changed.png"

quit
[ -f "$ini" ] || fail "no settings file after the quit"
size=$(stat -c %s "$ini")
# Every text empty but the fixed date "yyyy/mm/dd" the dialog starts with.
[ "$size" = 728 ] || fail "settings file of $size bytes, 728 expected"
i16() { od -An -t d2 -j $1 -N 2 "$ini" | tr -d ' '; }
i32() { od -An -t d4 -j $1 -N 4 "$ini" | tr -d ' '; }
[ "$(i16 148)" = 1 ] || fail "entry panel $(i16 148) saved, 1 expected"
[ "$(i32 150)" = 2 ] || fail "scroll speed $(i32 150) saved, 2 expected"
[ "$(i16 158)" = 1 ] || fail "late-night fare not saved"
[ "$(i16 160)" = 1 ] || fail "open preview not saved"
[ "$(i32 170)" = 240 ] && [ "$(i32 174)" = 360 ] || fail "board saved at $(i32 170),$(i32 174) twips, 240,360 expected"
cl=$(i32 162); ct=$(i32 166)
[ $((cl / 15)) -ge 190 ] && [ $((cl / 15)) -le 210 ] && [ $((ct / 15)) -ge 270 ] && [ $((ct / 15)) -le 330 ] ||
    fail "console saved at $cl,$ct twips, about 3000,4500 expected"
cp "$ini" "$work/first.in4"
echo "quit: $size bytes, the changed settings and places saved"

# ---- second start: everything comes back ------------------------------------------------
start
import -window root "$shots/e2e_start_second.png"
[ "$(convert "$shots/e2e_start_second.png" -format '%[pixel:p{5,5}]' info:)" = "srgb(0,0,0)" ] || fail "the board is back at the top-left"
[ "$(convert "$shots/e2e_start_second.png" -format '%[pixel:p{21,29}]' info:)" != "srgb(0,0,0)" ] || fail "no board at 16,24"
eval "$(xdotool getwindowgeometry --shell "$console")"
[ "$WIDTH" = 594 ] || fail "console ${WIDTH} pixels wide, the open preview's 594 expected"
for i in $(seq 80); do
    [ "$(lit_pixels $i "$shots/e2e_start_second.png" 16 24)" = 0 ] || fail "element $i lit after the second start"
done
quit
cmp -s "$ini" "$work/first.in4" ||
    fail "the second quit saved other settings than the first (offset, first, second):
$(cmp -l "$work/first.in4" "$ini" | awk '{printf "  %d %o %o\n", $1 - 1, $2, $3}')"
echo "second start: positions, panel, scroll speed, late-night fare and preview came back unchanged"
echo "PASS"
