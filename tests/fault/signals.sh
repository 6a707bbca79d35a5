#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the real dor4 at any moment: idle, many at once, during
# the lamp test, with the quit question or the options dialog open, and with the box of a
# settings file that failed to load. Each time the settings are saved as a Yes to the quit
# question saves them (except before they are loaded: then the file stays as it was), the
# process ends within 2 s with status 0, and no window opens meanwhile. A save that fails
# then is said and ends it with status 1.
# Run offscreen, and under Xvfb with openbox where those are installed.
# Arguments: the dor4 executable, the source folder.
set -u
exe=$1
src=$2

source "$src/tests/e2e/desktop.sh"
fail_goes_on=1

mkdir -p "$work/bin" "$work/data"
cp "$exe" "$work/bin/dor4"
cp "$src/sample/1.hy3" "$work/data/"
ini=$work/bin/dor4.in4
mode=

start() {
    rm -f "$ini"
    [ -n "${1:-}" ] && cp "$1" "$ini"
    if [ "$mode" = x11 ]; then
        fail_what=$mode start_dor4 || return 1
        windows_before=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
    else
        launch_dor4
        sleep 2
    fi
}

# Windows that came up since the start (the quit question, a box, a dialog).
new_windows() {
    [ "$mode" = x11 ] || return 0
    comm -13 <(echo "$windows_before") <(xdotool search --onlyvisible --name . 2>/dev/null | sort) |
        while read -r w; do xdotool getwindowname "$w" 2>/dev/null; done
}

# Sends the signals, then checks the end: within 2 s, status 0, nothing shown, the file.
# $1 what is being tried, $2 "saved" or the checksum the file must keep, then the signals.
end_with() {
    local what=$1 expect=$2
    shift 2
    local t0 t1 ms status shown=
    t0=$(date +%s%N)
    for s in "$@"; do kill -s "$s" "$app" 2>/dev/null; done
    while kill -0 "$app" 2>/dev/null; do
        [ "$mode" = x11 ] && [ -z "$shown" ] && [ "$(( ($(date +%s%N) - t0) / 1000000 ))" -lt 1500 ] &&
            shown=$(new_windows | grep -v -e '^オプション$' -e '^ナナホシの終了確認$' -e '^エラー' | head -1)
        [ "$(( ($(date +%s%N) - t0) / 1000000 ))" -gt 10000 ] && { kill -9 "$app"; break; }
        sleep 0.02
    done
    wait "$app"
    status=$?
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    [ "$status" = 0 ] || fail "$mode, $what: ended with status $status"
    [ "$ms" -le 2000 ] || fail "$mode, $what: took $ms ms to end"
    [ -z "$shown" ] || fail "$mode, $what: a window opened while it ended: $shown"
    if [ "$expect" = saved ]; then
        [ -f "$ini" ] && [ "$(stat -c %s "$ini")" -ge 718 ] || fail "$mode, $what: the settings were not saved"
    else
        [ "$(md5sum <"$ini")" = "$expect" ] || fail "$mode, $what: the settings file was changed"
    fi
    # Only Qt's own notes of the platform may be there.
    grep -v -e '^QStandardPaths: XDG_RUNTIME_DIR' -e '^This plugin does not support' "$work/log" | grep -q . &&
        fail "$mode, $what: said something: $(cat "$work/log")"
    echo "$mode, $what: ended in $ms ms with status $status"
}

# A settings file whose load stops at a bad value, with its box.
bad_ini=$work/bad.in4
python3 - "$bad_ini" <<'EOF'
import sys
b = bytearray(718)
b[0:2] = (7).to_bytes(2, 'little')  # a scroll bar far outside its range
open(sys.argv[1], 'wb').write(bytes(b))
EOF

run_all() {
    for sig in TERM INT HUP; do
        start || continue
        end_with "SIG$sig" saved "$sig"
    done
    start && end_with "SIGTERM, SIGINT, SIGHUP and four more at once" saved TERM INT HUP TERM TERM INT HUP

    # The settings file turned into a folder meanwhile: said, and the status is not 0.
    start && {
        rm -f "$ini" && mkdir "$ini"
        kill -s TERM "$app"
        local t0=$(date +%s%N) status
        while kill -0 "$app" 2>/dev/null && [ "$(( ($(date +%s%N) - t0) / 1000000 ))" -lt 10000 ]; do sleep 0.02; done
        kill -9 "$app" 2>/dev/null
        wait "$app"
        status=$?
        [ "$status" = 1 ] || fail "$mode, SIGTERM with the settings file unsaveable: ended with status $status"
        grep -q "^$ini: " "$work/log" || fail "$mode, SIGTERM with the settings file unsaveable: nothing said"
        rmdir "$ini"
        echo "$mode, SIGTERM with the settings file unsaveable: status $status"
    }

    start "$bad_ini" && {
        sleep 1
        end_with "SIGTERM with the box of a settings file that failed to load" "$(md5sum <"$bad_ini")" TERM
    }

    [ "$mode" = x11 ] || return 0
    for sig in TERM INT HUP; do
        start || continue
        xdotool windowactivate --sync "$console" type r1s1
        xdotool key Return
        sleep 0.7   # the 3-second lamp test is on
        end_with "SIG$sig during the lamp test" saved "$sig"
    done

    start && {
        ask_quit || fail "$mode: no quit question"
        sleep 0.3
        end_with "SIGTERM twice with the quit question open" saved TERM TERM
    }
    start && {
        xdotool mousemove --window "$console" 258 160 click 1   # 設定...
        opt=$(wait_window オプション)
        [ -n "$opt" ] || fail "$mode: the options dialog did not open"
        end_with "SIGHUP with the options dialog open" saved HUP
    }
}

mode=offscreen
QT_QPA_PLATFORM=offscreen run_all

skip=
for tool in Xvfb openbox xdotool xprop; do
    command -v $tool >/dev/null || skip="$tool is not installed"
done
if [ -z "$skip" ]; then
    source "$src/tests/e2e/askquit.sh"
    start_desktop
    case $? in
    0)
        mode=x11
        QT_QPA_PLATFORM=xcb run_all
        ;;
    1) skip="no X server could be started" ;;
    *) fail "openbox did not start: $(cat "$work/openbox.log")" ;;
    esac
fi
[ -z "$skip" ] || echo "note: the real-window half did not run: $skip"
[ "$failures" = 0 ] || exit 1
echo PASS
