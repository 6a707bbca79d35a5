#!/usr/bin/env bash
# The installed copy, as a user gets it: `cmake --install` into a prefix that is then made
# read-only, a home of its own, the program started from a folder without data. Its first
# start must point the fare and announcement folders at the installed sample data, so
# route 1 sets; the quit must save into the user's configuration folder and change
# nothing in the prefix; the second start must read that file back. Also the options
# that end the program without a window.
# Root may write a read-only folder: what sends the settings to the configuration folder
# is the installed layout (bin/ beside share/<name>/), which holds for root too, and the
# test checks that nothing in the prefix changed.
# Arguments: the dor4 executable (in the build folder), the source folder.
# E2E_INSTALLED_PREFIX=/usr runs the same checks on a copy installed already (the .deb).
set -u
exe=$1
build=$(dirname "$exe")
name=$(basename "$exe")
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
need_tools Xvfb openbox xdotool import convert xprop od

# The prefix was made read-only.
cleanup_more() { [ -z "${E2E_INSTALLED_PREFIX:-}" ] && chmod -R u+w "$work" 2>/dev/null; }
fail_name=$name
source "$(dirname "${BASH_SOURCE[0]}")/askquit.sh"
# wait_for SECONDS COMMAND...: polls until the command succeeds; fails after the time.
wait_for() {
    local end=$((SECONDS + $1)); shift
    until "$@"; do [ $SECONDS -ge $end ] && return 1; sleep 0.2; done
}

if [ -n "${E2E_INSTALLED_PREFIX:-}" ]; then
    prefix=$E2E_INSTALLED_PREFIX
else
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
    chmod -R a-w "$prefix"
fi
bin=$prefix/bin/$name
sample=$prefix/share/$name/sample
[ -x "$bin" ] && [ -f "$sample/1.hy3" ] || fail "no $bin or no $sample/1.hy3"

export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME" "$work/elsewhere"
ini=$HOME/.config/$name/$name.in4
touch "$work/stamp"
sleep 1   # so that anything written into the prefix later is newer than the stamp

# ---- the command line, with no display at all ----------------------------------------
out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$bin" --version) || fail "--version failed"
[[ $out =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$out'"
env -u DISPLAY -u QT_QPA_PLATFORM "$bin" --help | grep -q -- '--settings FILE' || fail "--help lists no --settings"
env -u DISPLAY -u QT_QPA_PLATFORM "$bin" --no-such-option >/dev/null 2>"$work/err"
[ $? = 2 ] || fail "an unknown option did not end with status 2"
grep -q '^Usage:' "$work/err" || fail "an unknown option printed no usage"
# The web server is a module of the installed copy, opened when --serve is read: the
# prefix's own, not the build's.
env -u DISPLAY -u QT_QPA_PLATFORM LD_DEBUG=files "$bin" --serve 127.0.0.1:99999 >/dev/null 2>"$work/err"
[ $? = 2 ] && grep -q "needs \[ADDRESS:\]PORT" "$work/err" || fail "--serve did not read its address through the module: $(grep -v '^ *[0-9]*:' "$work/err")"
grep -q "calling init: $prefix/lib.*/$name/$name-web\.so\$" "$work/err" ||
    fail "the installed copy did not open its own web module: $(grep -- "-web\.so" "$work/err")"
echo "command line: $out, --help, status 2 for an unknown option, the web module"

# ---- the desktop ------------------------------------------------------------------------
need_desktop

start() {
    ( cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy exec "$bin" --verbose ) >"$work/log" 2>&1 &
    app=$!
    pids+=($app)
    console=$(timeout 30 xdotool search --sync --onlyvisible --name '^集中操作盤$' | head -1)
    [ -n "$console" ] || fail "the console did not appear"
    wait_for 30 xdotool search --onlyvisible --name "^ナナホシ - 型番:$name\$" >/dev/null || fail "no board"
}
click_tw() { xdotool mousemove --window "$console" $((($1 + 7) / 15)) $((($2 + 7) / 15)) click 1; sleep 0.3; }
key() { click_tw $((30 + $1 + 225)) $((-60 + $2 + 195)); }
# Lit-segment pixels in the price element (52 × 20) at $1, $2 of the last screenshot; the
# board stands at the top-left.
lit_at() {
    convert "$work/shot.png" -crop 52x20+$1+$2 +repage -fuzz 12% -fill black +opaque 'rgb(248,210,114)' \
        -fill white -opaque 'rgb(248,210,114)' -format '%[fx:round(mean*w*h)]' info:
}
# At 七星駅前 only ticket 1 has a fare (170): element 1 lit, element 2 dark, which the
# lamp test (every element lit) is not.
route1_lit() {
    import -window root "$work/shot.png" 2>/dev/null
    [ "$(lit_at 26 40)" -gt 20 ] && [ "$(lit_at 84 40)" = 0 ]
}
set_route1() {
    key 810 1815; key 330 1395; key 1290 1815; key 330 1395        # 系統 1 区間 1
    click_tw $((30 + 330 + 690)) $((-60 + 2250 + 157))             # リセット
    # The 3 s lamp test lights every element; the fares follow. A missing fare file
    # would show a message box instead.
    sleep 3.5
    wait_for 30 route1_lit || {
        xdotool search --onlyvisible --name '^ナナホシDor4$' >/dev/null && fail "a message box instead of route 1's fares"
        fail "route 1 set, but the board shows no fare at its first stop"
    }
}
quit() {
    ask_quit || fail "no quit question"
    xdotool windowactivate --sync "$box" key Return
    wait_for 30 eval '! kill -0 $app 2>/dev/null' || fail "$name still runs after Yes"
    wait $app || fail "$name ended with status $?"
}
verbose_says() { grep -qxF "$name: settings file $ini" "$work/log"; }

# ---- first start: no settings anywhere ----------------------------------------------------
start
wait_for 30 verbose_says || fail "--verbose did not name $ini"
[ -d "$(dirname "$ini")" ] || fail "the configuration folder was not made"
class=$(xprop -id "$console" WM_CLASS)
grep -qx "StartupWMClass=$(sed 's/.*"\(.*\)"$/\1/' <<<"$class")" "$prefix/share/applications/$name.desktop" ||
    fail "window class ($class) is not the menu entry's StartupWMClass"
set_route1
echo "first start: settings file $ini, route 1 set from $sample"
quit
[ -f "$ini" ] || fail "no settings file in the configuration folder after the quit"
# The first field is the fare data folder: a 16-bit byte count, then the text.
len=$(od -An -t u2 -N 2 "$ini" | tr -d ' ')
folder=$(dd if="$ini" bs=1 skip=2 count="$len" 2>/dev/null)
[ "$folder" = "$sample" ] || fail "fare folder '$folder' saved, '$sample' expected"
changed=$(find "$prefix" -newer "$work/stamp" 2>/dev/null | head -5)
[ -z "$changed" ] || fail "the quit changed the prefix: $changed"
[ -e "$prefix/bin/$name.in4" ] && fail "a settings file beside the installed program"
echo "quit: saved into $ini with the sample folder, the prefix untouched"

# ---- second start: the user's file is read ---------------------------------------------------
cp "$ini" "$work/first.in4"
start
wait_for 30 verbose_says || fail "--verbose did not name $ini the second time"
set_route1
quit
len=$(od -An -t u2 -N 2 "$ini" | tr -d ' ')
folder=$(dd if="$ini" bs=1 skip=2 count="$len" 2>/dev/null)
[ "$folder" = "$sample" ] || fail "the second quit saved fare folder '$folder'"
echo "second start: the saved folders came back, route 1 set again"
echo "PASS"
