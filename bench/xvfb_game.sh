# Shared by the window benchmarks: the real program under an X server of its own, and what
# /proc says about it. Sourced; the caller sets `game` (the program) and calls the functions.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
win=""
ticks_per_second="$(getconf CLK_TCK)"

source "$root/tests/e2e/x_server.sh"
trap stop_game_and_x_server EXIT

die() {
    echo "$*" >&2
    exit 1
}
fail() { die "$@"; }

# The shipped world when there is one, else the small world of the window tests.
world_folder() {
    if [ -f "$root/data/map.txt" ]; then
        echo "$root"
    else
        source "$root/tests/e2e/world.sh"
        write_test_world "$work/world"
        echo "$work/world"
    fi
}

# wait_for_window [SECONDS]: sets win once game_pid's window shows (15 s unless told).
wait_for_window() {
    local until=$((SECONDS + ${1:-15}))
    while [ -z "$win" ]; do
        kill -0 "$game_pid" 2>/dev/null || die "the program ended at start: $(cat "$work/stderr")"
        [ $SECONDS -lt $until ] || die "no window showed"
        win="$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n1 || true)"
        sleep 0.05
    done
}

# start_game FOLDER: the program runs there; returns once its window shows, focused.
start_game() {
    (cd "$1" && exec "$game") >/dev/null 2>"$work/stderr" &
    game_pid=$!
    wait_for_window
    xdotool windowfocus "$win"
    xdotool mousemove --window "$win" 600 450
}

# CPU seconds of the whole process so far, every thread counted (utime + stime).
cpu_seconds() {
    awk -v hz="$ticks_per_second" '{ sub(/^.*\) /, ""); printf "%.3f", ($12 + $13) / hz }' \
        "/proc/$game_pid/stat"
}

# A line of /proc/PID/status, its number only: VmRSS, VmHWM (kB), Threads.
status_value() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$game_pid/status"; }

# Holds Esc until the program ends (at most 10 s); sets exit_status. The death screen looks at
# no key, so "Okay" is clicked while waiting.
exit_status=""
quit_with_esc() {
    xdotool keydown Escape
    local until=$((SECONDS + 10)) polls=0
    while kill -0 "$game_pid" 2>/dev/null && [ $SECONDS -lt $until ]; do
        polls=$((polls + 1))
        if [ $((polls % 20)) -eq 0 ]; then
            xdotool mousemove --window "$win" 50 104 mousedown 1 sleep 0.15 mouseup 1 2>/dev/null ||
                true
        fi
        sleep 0.05
    done
    xdotool keyup Escape
    kill -0 "$game_pid" 2>/dev/null && die "Esc held did not end the program within 10 s (hung?)"
    exit_status=0
    wait "$game_pid" || exit_status=$?
    game_pid=""
}
