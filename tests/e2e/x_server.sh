# Shared by the window tests and the window benchmarks: an X server of their own, and the end of
# it and of the game they started. Sourced; the caller keeps game_pid, xvfb_pid and work, and
# defines fail MESSAGE, called when the server does not come up.

# start_x_server [GEOMETRY]: Xvfb on a free display (1600x1200x24 unless told), no window
# manager, DISPLAY exported once it is ready.
start_x_server() {
    local geometry="${1:-1600x1200x24}"
    # -noreset: by default the server resets when its last client leaves, and a game started
    # during that reset cannot connect (seen: the second game of a scenario found no display).
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    local until=$((SECONDS + 15))
    while [ ! -s "$work/display" ]; do
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        [ $SECONDS -lt $until ] || fail "Xvfb did not report its display"
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$work/display")"
}

# Ends the game and the X server by their process ids and removes the scratch folder.
stop_game_and_x_server() {
    if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        kill "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
