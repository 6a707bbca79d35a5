# Sourced by the real-window tests; not a test of its own.
# Asks the program to close its console and waits for the quit question,
# which it leaves in $box; $console is the console's window. Under load the
# window manager now and then lets an alt+F4 pass without a close request; it is sent again
# (and said) when after 5 s there is no question at all.
ask_quit() {
    local tries
    for tries in 1 2 3 4 5 6; do
        [ $tries = 1 ] || echo "note: alt+F4 brought no quit question within 5 s; sent again"
        xdotool windowactivate --sync "$console" key alt+F4
        box=$(wait_window ナナホシの終了確認 5)
        [ -n "$box" ] && return 0
        xdotool search --name '^ナナホシの終了確認$' >/dev/null 2>&1 && break
    done
    box=$(wait_window ナナホシの終了確認)
    [ -n "$box" ]
}
