#!/usr/bin/env bash
# The real dor4 under Xvfb and openbox, driven with real input events: the first start,
# a route set on the keypad, a few settings changed, the quit with its question, the
# settings file it leaves, and a second start that must bring everything back.
# Arguments: the dor4 executable, the source folder. Screenshots go to E2E_SHOT_DIR, or
# beside the executable.
# Nothing here sleeps for a fixed time: every step waits for what it needs (a window, a
# picture on the screen, a place, the process's end), polling, with a timeout long enough
# for a slow loaded machine or a sanitizer build.
set -u
exe=$1
shots=${E2E_SHOT_DIR:-$(dirname "$exe")}
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
need_tools Xvfb openbox xdotool xprop import convert od
[ -x "$exe" ] || { echo "FAIL: $exe is not an executable"; exit 1; }

# Asked to end first, so that the server takes its socket away; killed when it does not.
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do
        timeout 5 tail --pid="$p" -f /dev/null 2>/dev/null || kill -9 "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
# At a fault the screen as it was goes beside the other shots.
fail_more() {
    [ -n "${display_up:-}" ] && import -window root "$shots/e2e_start_fail.png" 2>/dev/null &&
        echo "  the screen: $shots/e2e_start_fail.png"
}

# Runs the command every 50 ms until it succeeds; false once the timeout (s) has passed.
patience=30
wait_for() {
    local end=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}

need_desktop
display_up=1

# The program and its settings file live in one folder; it runs in the fare data folder.
mkdir -p "$work/bin" "$work/data"
cp "$exe" "$work/bin/dor4"
ini=$work/bin/dor4.in4

# Route 7, four stops. Stop 3 is where a run from section 3 starts; its cells hold fares
# in elements 3, 5, 7 and 80, a fare in element 1 (below the section, never shown), and 0
# everywhere else.
le16() {
    local v=$(($1 & 0xFFFF)) lo hi
    printf -v lo '\\x%02x' $((v & 255))
    printf -v hi '\\x%02x' $((v >> 8))
    printf "$lo$hi"
}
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

# Sets X, Y, WIDTH, HEIGHT to the client area of a window; false when it has none.
geometry() {
    local g
    g=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
    eval "$g"
}
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }

start() {
    launch_dor4
    wait_for $patience has_window '^集中操作盤$'
    console=$(window_named '^集中操作盤$')
    [ -n "$console" ] || fail "the console did not appear"
}

# Client coordinates in twips, as the console is laid out; the keypad panel sits at
# 30, -60 inside the window. The events queue up in order, so a click need not wait for
# the one before it to be handled.
click_tw() { xdotool mousemove --window "$console" $((($1 + 7) / 15)) $((($2 + 7) / 15)) click 1; }
key() { click_tw $((30 + $1 + 225)) $((-60 + $2 + 195)); }   # a keypad button, 450 × 390

ended() { ! kill -0 $app 2>/dev/null; }
# Now and then (about one run in 15, seen right after the windows were moved) an alt+F4
# closes nothing. It is sent again after 5 s, and only while the program has no quit
# question window at all, shown or not: a second close request that reaches the console
# while the question is up is dropped by Qt, as the console is blocked by it.
asked() {
    has_window '^ナナホシの終了確認$' && return
    [ $SECONDS -ge $next_close ] || return 1
    [ -z "$(xdotool search --name '^ナナホシの終了確認$' 2>/dev/null)" ] || return 1
    [ $next_close = 0 ] || echo "note: alt+F4 brought no quit question within 5 s; sent again"
    timeout $patience xdotool windowactivate --sync "$console" key alt+F4
    next_close=$((SECONDS + 5))
    return 1
}
quit() {
    next_close=0
    wait_for $patience asked
    box=$(window_named '^ナナホシの終了確認$')
    [ -n "$box" ] || fail "no quit question"
    timeout $patience xdotool windowactivate --sync "$box" key Return
    wait_for $patience ended || fail "dor4 still runs after Yes"
    wait $app || fail "dor4 ended with status $?"
}

px() { echo $((($1 + 7) / 15)); }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
degit_left=(0 390 1260 2115 2985 3855 4710 5580 6450 7305 8160 9030 9900)
degit_top=(0 600 1170 1725 2265 2835 3375 3945)
# Pixels of the lit-segment colour 0x72D2F8 inside each price element (52 × 20) of a shot
# whose board has its top-left at x0, y0: 80 lines, element 1 first.
lit_counts() {
    local shot=$1 x0=$2 y0=$3 i crops=()
    for i in $(seq 80); do
        local x=$(($(px ${degit_left[$(((i - 1) % 12 + 1))]}) + x0)) y=$(($(px ${degit_top[$(((i - 1) / 12 + 1))]}) + y0))
        crops+=('(' -clone 0 -crop 52x20+$x+$y +repage ')')
    done
    convert "$shot" -fuzz 12% -fill black +opaque 'rgb(248,210,114)' -fill white -opaque 'rgb(248,210,114)' \
        "${crops[@]}" -delete 0 -format '%[fx:round(mean*w*h)]\n' info:
}
# Reads lit_counts into the array lit; false unless all 80 were measured.
measure() { mapfile -t lit < <(lit_counts "$@"); [ ${#lit[@]} = 80 ]; }
# Every element that is not as expected, one line each: lit more than 20 pixels for the
# elements given, dark for all others.
unexpected() {
    local shot=$1 x0=$2 y0=$3 i; shift 3
    local -A want=()
    for i in "$@"; do want[$i]=1; done
    measure "$shot" $x0 $y0 || { echo "the price elements of $shot could not be measured"; return; }
    for i in $(seq 80); do
        if [ -n "${want[$i]:-}" ]; then
            [ "${lit[i - 1]}" -gt 20 ] || echo "element $i shows no fare (${lit[i - 1]} lit pixels)"
        else
            [ "${lit[i - 1]}" = 0 ] || echo "element $i lit (${lit[i - 1]} pixels)"
        fi
    done
}
shows() { import -window root "$work/poll.png" && [ -z "$(unexpected "$work/poll.png" 0 0 "$@")" ]; }
# A shot in which the board is drawn with its top-left at x, y, and the screen's corner
# is dark unless the board is there.
board_drawn() {
    import -window root "$work/poll.png" || return 1
    [ "$(pixel "$work/poll.png" $(($1 + 5)) $(($2 + 5)))" != "srgb(0,0,0)" ] || return 1
    [ $1 = 0 ] || [ "$(pixel "$work/poll.png" 5 5)" = "srgb(0,0,0)" ]
}
console_bottom_right() { geometry "$console" && [ $((X + WIDTH)) -ge 1270 ] && [ $((Y + HEIGHT)) -ge 790 ]; }
console_at() { geometry "$console" && [ "$X,$Y" = "$1,$2" ]; }
console_wide() { geometry "$console" && [ "$WIDTH" = "$1" ]; }
board_at() { geometry "$board" && [ "$X,$Y" = "$1,$2" ]; }

# ---- first start: no settings file -------------------------------------------------------
start
[ -e "$ini" ] && fail "a settings file exists before the first quit"
# The console is framed and placed, the board drawn; the shot to check is taken after
# that, so that no half-drawn board is checked.
wait_for $patience console_bottom_right
wait_for $patience board_drawn 0 0
import -window root "$shots/e2e_start_first.png"
# Board at the top-left: its frame at 5, 5; console at the bottom-right: its client
# area ends at the screen's corner (the window manager's border is thin).
[ "$(pixel "$shots/e2e_start_first.png" 5 5)" != "srgb(0,0,0)" ] || fail "no board at the top-left"
geometry "$console" || fail "the console has gone"
[ $((X + WIDTH)) -ge 1270 ] && [ $((Y + HEIGHT)) -ge 790 ] || fail "console at $X,$Y ${WIDTH}x$HEIGHT, not bottom-right"
measure "$shots/e2e_start_first.png" 0 0 || fail "the price elements could not be measured"
for i in $(seq 80); do
    [ "${lit[i - 1]}" = 0 ] || fail "element $i lit at the first start"
done
echo "first start: board top-left, console bottom-right, 80 blank elements"

# Route 7 from section 3: 系統 7 区間 3 リセット. The 3 s lamp test lights every element;
# the fares follow. Wait for them, then check a fresh shot.
key 810 1815; key 330 570; key 1290 1815; key 1290 1395
click_tw $((30 + 330 + 690)) $((-60 + 2250 + 157))
wait_for $patience shows 3 5 7 80
import -window root "$shots/e2e_start_route.png"
problems=$(unexpected "$shots/e2e_start_route.png" 0 0 3 5 7 80)
[ -z "$problems" ] || fail "after the route set, where only elements 3, 5, 7 and 80 have fares:
$problems"
echo "route 7 from section 3: elements 3, 5, 7, 80 lit, the other 76 dark"

# Settings to carry over: late-night fare on, preview open, the scroll speed one up, the
# list panel in front, both windows moved.
click_tw $((3450 + 105 + 757)) $((780 + 1125 + 135))      # 深夜料金
click_tw $((3450 + 120 + 60)) $((780 + 405 + 90))         # speed bar's left arrow
xdotool mousemove --window "$console" 10 60 click --repeat 2 --delay 100 1   # swap the panels
click_tw $((4935 + 165)) $((45 + 150))                    # >> preview
# The preview widens the console; it is handled after the clicks before it. Move the
# windows only then, or the console's own resize could undo the move.
wait_for $patience console_wide 594
board=$(window_named '^ナナホシ - 型番:dor4$')
[ -n "$board" ] || fail "no board window"
moved=(- -)
geometry "$console" && before="$X,$Y"
xdotool windowmove "$board" 16 24
xdotool windowmove "$console" 200 300
wait_for $patience board_at 16 24
console_moved() { geometry "$console" && [ "$X,$Y" != "$before" ]; }
wait_for $patience console_moved
geometry "$console" && moved=("$X" "$Y")
wait_for $patience board_drawn 16 24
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
# Back where the first run left them; the quit below must see the places settled, or it
# saves a passing one. The checks that follow say what is wrong when a wait runs out.
wait_for $patience console_at "${moved[@]}"
wait_for $patience console_wide 594
wait_for $patience board_drawn 16 24
import -window root "$shots/e2e_start_second.png"
[ "$(pixel "$shots/e2e_start_second.png" 5 5)" = "srgb(0,0,0)" ] || fail "the board is back at the top-left"
[ "$(pixel "$shots/e2e_start_second.png" 21 29)" != "srgb(0,0,0)" ] || fail "no board at 16,24"
geometry "$console" || fail "the console has gone"
[ "$WIDTH" = 594 ] || fail "console ${WIDTH} pixels wide, the open preview's 594 expected"
measure "$shots/e2e_start_second.png" 16 24 || fail "the price elements could not be measured"
for i in $(seq 80); do
    [ "${lit[i - 1]}" = 0 ] || fail "element $i lit after the second start"
done
quit
cmp -s "$ini" "$work/first.in4" ||
    fail "the second quit saved other settings than the first (offset, first, second):
$(cmp -l "$work/first.in4" "$ini" | awk '{printf "  %d %o %o\n", $1 - 1, $2, $3}')"
echo "second start: positions, panel, scroll speed, late-night fare and preview came back unchanged"
echo "PASS"
