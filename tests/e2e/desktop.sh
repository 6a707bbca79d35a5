# Sourced by the real-window tests; not a test of its own. It gives the script a folder for
# its files, $work, and the list of the processes it starts, pids: at exit every one of them
# is killed and the folder removed (after cleanup_more, where the script defines one). A
# fault is said with fail (../support/fail.sh), with the program's log, $work/log.
work=$(mktemp -d)
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/../support/fail.sh"
fail_log=$work/log
cleanup() {
    kill_pids
    declare -F cleanup_more >/dev/null && cleanup_more
    rm -rf "$work"
}
trap cleanup EXIT

# need_tools TOOL...: the test is skipped (status 77) where one is missing.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# until_ok TRIES COMMAND...: runs the command every tenth of a second until it succeeds;
# false after TRIES tries.
until_ok() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

# Every process the script started, ended at once.
kill_pids() {
    local p
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
}

# wait_window TITLE [SECONDS]: the id of a shown window titled exactly TITLE once there is
# one; nothing after SECONDS (30 by default).
wait_window() { timeout "${2:-30}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

# launch_dor4 [ARG...]: $work/bin/dor4 in $work/data without a sound device, its output in
# $work/log; its pid in app (and pids).
launch_dor4() {
    ( cd "$work/data" && SDL_AUDIODRIVER=dummy QT_LOGGING_RULES="qt.qpa.*=false" exec "$work/bin/dor4" "$@" ) \
        >"$work/log" 2>&1 &
    app=$!
    pids+=($app)
}

# start_dor4 [ARG...]: the same, and its console's window in console once it shows. Where
# none shows, the fault is said (led by $fail_what where set) and the status is 1.
start_dor4() {
    launch_dor4 "$@"
    console=$(wait_window 集中操作盤)
    [ -n "$console" ] || { fail "${fail_what:+$fail_what: }the console did not appear"; return 1; }
}

wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# start_desktop: an Xvfb of 1280 x 800 on a display no other server holds, with openbox
# managing it; exports DISPLAY, sets x_pid and wm (openbox's pid) and adds both to pids.
# Status 1 where no X server could be started, 2 where openbox never managed the screen
# (its words are in $work/openbox.log).
start_desktop() {
    local tries
    # The server names its display once it takes connections, and ends at once when the
    # number is taken; then another is tried. The numbers are far from :0, which stray
    # clients may reach for.
    for tries in $(seq 10); do
        : >"$work/display"
        Xvfb :$((400 + RANDOM % 500)) -displayfd 3 -screen 0 1280x800x24 -nolisten tcp \
            3>"$work/display" >/dev/null 2>&1 &
        x_pid=$!
        until_ok 300 sh -c "[ -s '$work/display' ] || ! kill -0 $x_pid 2>/dev/null"
        [ -s "$work/display" ] && break
        if kill -0 $x_pid 2>/dev/null; then  # hanging: another number would not help
            kill -9 $x_pid
            return 1
        fi
        wait $x_pid 2>/dev/null
    done
    [ -s "$work/display" ] || return 1
    pids+=($x_pid)
    export DISPLAY=:$(cat "$work/display")
    # Once, on a loaded machine, openbox never came up; a second start says what the first said.
    for tries in 1 2; do
        [ $tries = 1 ] || echo "note: openbox did not start ($(cat "$work/openbox.log")); starting it again"
        openbox >"$work/openbox.log" 2>&1 &
        wm=$!
        pids+=($wm)
        until_ok 300 wm_up && return 0
    done
    return 2
}

# The same for a script that needs the desktop: skipped (status 77) without an X server,
# failed through the script's own fail where openbox never came up.
need_desktop() {
    start_desktop
    case $? in
    1) echo "SKIP: no X server could be started"; exit 77 ;;
    2) fail "openbox did not start: $(cat "$work/openbox.log")" ;;
    esac
}

# The top-level X window holding a client: the window manager's frame, or the client.
toplevel() {
    local w=$1 line
    while :; do
        line=$(xwininfo -id "$w" -tree 2>/dev/null | grep 'Parent window id:')
        case $line in
            *"(the root window)"*|"") break;;
        esac
        w=$(echo "$line" | sed 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/')
    done
    echo "$w"
}
# Whether the first window lies above the second: xwininfo lists the root's children top first.
above() {
    local a b w i=0 ai= bi=
    a=$(toplevel "$1")
    b=$(toplevel "$2")
    for w in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        [ "$((w))" = "$((a))" ] && ai=$i
        [ "$((w))" = "$((b))" ] && bi=$i
        i=$((i + 1))
    done
    [ -n "$ai" ] && [ -n "$bi" ] && [ "$ai" -lt "$bi" ]
}
