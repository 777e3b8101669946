# Shared by the window tests and the window benchmarks: ends the game and the X server that a
# script started, by their process ids, and removes its scratch folder. Sourced; the caller
# keeps game_pid, xvfb_pid and work.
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
