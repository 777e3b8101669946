#!/usr/bin/env bash
# Plays the real program in a real window: an X server of its own (Xvfb, no window manager),
# keys and clicks through xdotool, the window captured with ImageMagick's import and checked
# pixel by pixel. Every wait looks at the screen until it matches, up to a deadline.
# Usage: run.sh SCENARIO GAME CLOSE-REQUEST TEXT-MASK
set -euo pipefail

scenario="$1"
game="$2"
close_request="$3"
text_mask="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/world.sh"

deadline_seconds=15
work="$(mktemp -d)"
failures="$PWD/e2e-failures"
xvfb_pid=""
game_pid=""
win=""
shot="$work/shot.rgb"
width=640
height=480
# Where the 640 x 480 picture sits in the window: offset and whole-number scale.
ox=0
oy=0
k=1

source "$here/x_server.sh"
trap stop_game_and_x_server EXIT

fail() {
    echo "FAIL ($scenario): $*" >&2
    if [ -n "$win" ] && [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
        mkdir -p "$failures"
        timeout 10 import -window "$win" "$failures/$scenario.png" 2>/dev/null &&
            echo "the window as it was: $failures/$scenario.png" >&2
    fi
    if [ -s "$work/stderr" ]; then
        echo "the program's standard error:" >&2
        cat "$work/stderr" >&2
    fi
    exit 1
}

step() { echo "-- $*"; }

for tool in Xvfb xdotool import xwininfo od awk; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# start_game PROGRAM FOLDER [ARGUMENT...]: runs it there, its standard error kept in
# $work/stderr.
start_game() {
    local program="$1" folder="$2"
    shift 2
    (cd "$folder" && exec "$program" "$@") 2>"$work/stderr" >/dev/null &
    game_pid=$!
}

# find_window [SEARCH...]: the first visible window of the program (or that xdotool's search
# terms find) while the program runs.
find_window() {
    local until=$((SECONDS + deadline_seconds))
    [ $# -gt 0 ] || set -- --pid "$game_pid"
    win=""
    while [ -z "$win" ]; do
        kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window showed"
        [ $SECONDS -lt $until ] || fail "no window showed"
        win="$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1 || true)"
        [ -n "$win" ] || sleep 0.05
    done
}

window_size() { xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

focus_window() {
    xdotool windowfocus "$win"
    local until=$((SECONDS + deadline_seconds))
    until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]; do
        [ $SECONDS -lt $until ] || fail "the window did not take the focus"
        sleep 0.05
    done
}

# import waits for a click on some window when its own is gone: never for long, then.
capture() { timeout 10 import -window "$win" -depth 8 "rgb:$shot" 2>/dev/null; }

# The colour of the game's screen pixel (X, Y) in the last capture, as "red,green,blue".
pixel() {
    local offset=$((((oy + $2 * k) * width + ox + $1 * k) * 3))
    od -An -v -tu1 -j "$offset" -N3 "$shot" | awk '{print $1 "," $2 "," $3}'
}

# A W x H block of the screen from (X, Y) in the last capture: "#" white, "g" ground, "?" other.
region_mask() {
    local x0=$1 y0=$2 w=$3 h=$4 row
    for ((row = 0; row < h; row++)); do
        od -An -v -tu1 -w3 -j $((((oy + (y0 + row) * k) * width + ox + x0 * k) * 3)) \
            -N $((w * k * 3)) "$shot" |
            awk -v k="$k" -v white="$colour_white" -v ground="$colour_ground" '
                (NR - 1) % k == 0 {
                    c = $1 "," $2 "," $3
                    printf "%s", (c == white ? "#" : (c == ground ? "g" : "?"))
                }
                END { print "" }'
    done
}

# The mask of TEXT drawn on the ground: glyph pixels white, every other pixel the ground's.
text_on_ground() { "$text_mask" "$1" | tr . g; }

# The colour of window pixel (X, Y) in the last capture, whatever the picture's scale.
window_pixel() {
    od -An -v -tu1 -j $((($2 * width + $1) * 3)) -N3 "$shot" | awk '{print $1 "," $2 "," $3}'
}

# Checks, each one word: "X Y COLOUR" for a screen pixel, "window X Y COLOUR" for a window
# pixel, "text X Y TEXT" for a death-screen text, "notext X Y TEXT" for its place free of white,
# and "black" for the whole window black.
matches() {
    local what kind a b rest
    for what in "$@"; do
        read -r kind a b rest <<<"$what"
        case "$kind" in
            text)
                [ "$(region_mask "$a" "$b" $((${#rest} * 8)) 8)" = "$(text_on_ground "$rest")" ] ||
                    return 1 ;;
            notext)
                [[ "$(region_mask "$a" "$b" $((${#rest} * 8)) 8)" != *"#"* ]] || return 1 ;;
            window)
                [ "$(window_pixel "$a" "$b")" = "$rest" ] || return 1 ;;
            black)
                cmp -s -n $((width * height * 3)) "$shot" /dev/zero || return 1 ;;
            *)
                [ "$(pixel "$kind" "$a")" = "$b" ] || return 1 ;;
        esac
    done
    return 0
}

# expect DESCRIPTION CHECK...: captures until every check holds, or fails at the deadline.
expect() {
    local description="$1" until=$((SECONDS + deadline_seconds))
    shift
    while true; do
        kill -0 "$game_pid" 2>/dev/null || fail "the program ended while waiting for: $description"
        if capture && matches "$@"; then
            step "seen: $description"
            return 0
        fi
        [ $SECONDS -lt $until ] || fail "not seen within ${deadline_seconds} s: $description"
        sleep 0.1
    done
}

# The same screen for a while: for what must not happen (a blocked step, a click outside).
expect_still() {
    local description="$1"
    shift
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended: $description"
    capture && matches "$@" || fail "changed: $description"
    step "unchanged: $description"
}

# centre COLUMN ROW COLOUR: the check of a view cell's centre (columns and rows of the view).
centre() { echo "$((32 * $1 + 16)) $((32 * $2 + 16)) $3"; }

press() { xdotool key --clearmodifiers "$@"; }

# Points on the black bars round the picture, two on each side halfway along, as expect takes
# them: the window's edge and the pixel next to the picture.
black_bar_points() {
    local right=$((ox + 640 * k)) bottom=$((oy + 480 * k)) mx=$((width / 2)) my=$((height / 2))
    local at
    for at in "0 $my" "$((ox - 1)) $my" "$right $my" "$((width - 1)) $my" \
        "$mx 0" "$mx $((oy - 1))" "$mx $bottom" "$mx $((height - 1))"; do
        echo "window $at $colour_black"
    done
}

# click X Y: a press held long enough for the game's polling to see it, at a screen pixel.
click() {
    xdotool mousemove --window "$win" $((ox + $1 * k)) $((oy + $2 * k))
    sleep 0.1
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
}

# tap X Y: a press and release sent back to back, as a touchpad tap gives them.
tap() {
    xdotool mousemove --window "$win" $((ox + $1 * k)) $((oy + $2 * k))
    sleep 0.1
    xdotool click 1
}

# hold_esc_until_gone PID WHAT: Esc held down until process PID ends, then let go; fails when
# it outlives the deadline. Leaves its exit status in $status.
hold_esc_until_gone() {
    local pid="$1" what="$2" until=$((SECONDS + deadline_seconds))
    xdotool keydown Escape
    while kill -0 "$pid" 2>/dev/null; do
        [ $SECONDS -lt $until ] || { xdotool keyup Escape; fail "Esc held did not end $what"; }
        sleep 0.05
    done
    xdotool keyup Escape
    status=0
    wait "$pid" || status=$?
}

# Esc held until the program ends; its exit status must be 0.
quit_with_esc() {
    local status
    hold_esc_until_gone "$game_pid" "the program"
    game_pid=""
    [ "$status" -eq 0 ] || fail "exit status $status after Esc, not 0"
    step "Esc held ended the program with status 0"
}

expect_window() {
    local title="$1"
    find_window
    [ "$(window_size)" = "640x480" ] || fail "window size $(window_size), not 640x480"
    [ "$(xdotool getwindowname "$win")" = "$title" ] ||
        fail "window title \"$(xdotool getwindowname "$win")\", not \"$title\""
    step "window 640 x 480 titled \"$title\""
    focus_window
    xdotool mousemove --window "$win" 600 450
}

# The view around the start point (15, 10): the player in view cell (10, 6).
start_view=(
    "$(centre 10 6 "$colour_player")" "$(centre 9 6 "$colour_hazard")"
    "$(centre 11 6 "$colour_one")" "$(centre 10 5 "$colour_wall")"
    "$(centre 0 0 "$colour_ground")" "$(centre 19 12 "$colour_ground")"
    "320 416 $colour_black" "639 479 $colour_black"
)
# Dead on the hazard at (14, 10): the view one cell further left, the texts over it.
death_view=(
    "$(centre 10 6 "$colour_player")" "$(centre 11 6 "$colour_ground")"
    "$(centre 12 6 "$colour_one")"
    "text 20 20 You died!" "text 40 100 Okay"
)
after_respawn=("${start_view[@]}" "notext 20 20 You died!" "notext 40 100 Okay")

play_death_and_respawn() {
    press Left
    expect "the death screen over the frame where the player died" "${death_view[@]}"
    click 73 110
    expect_still "a click just outside the box (73, 110) does nothing" "${death_view[@]}"
    click 40 111
    expect_still "a click just below the box (40, 111) does nothing" "${death_view[@]}"
    xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ {print $4}')"
    click 50 104
    expect_still "a click on \"Okay\" while the window has no keyboard focus does nothing" \
        "${death_view[@]}"
    focus_window
    tap 50 104
    expect "a tap on \"Okay\": the player back on the start point" "${after_respawn[@]}"
}

scenario_play() {
    start_x_server
    write_test_world "$work"
    start_game "$game" "$work"
    expect_window tilewalker
    expect "the first frame" "${start_view[@]}"

    press Up
    expect_still "a step up onto the wall is undone" "${start_view[@]}"

    play_death_and_respawn

    "$close_request" "$win" || fail "could not send the close request"
    press alt+F4
    expect_still "the close button and Alt+F4 end nothing" "${start_view[@]}"

    press Right
    expect "a step right, the view following the player" \
        "$(centre 10 6 "$colour_player")" "$(centre 9 6 "$colour_ground")" \
        "$(centre 8 6 "$colour_hazard")" "$(centre 11 6 "$colour_wall")" \
        "$(centre 12 6 "$colour_two")"
    sleep 0.3
    press space
    expect "a jump over the wall onto the 2" \
        "$(centre 10 6 "$colour_player")" "$(centre 9 6 "$colour_wall")" \
        "$(centre 8 6 "$colour_one")" "$(centre 11 6 "$colour_ground")"
    quit_with_esc
}

scenario_title_without_data() {
    start_x_server
    cp "$game" "$work/my.game"
    mkdir "$work/empty"
    start_game "$work/my.game" "$work/empty"
    expect_window my
    expect "a black frame" black
    grep -qi "data" "$work/stderr" || fail "no line on standard error about the missing data folder"
    step "standard error: $(head -n1 "$work/stderr")"
    quit_with_esc
}

scenario_resized() {
    start_x_server
    write_test_world "$work"
    start_game "$game" "$work"
    expect_window tilewalker
    expect "the first frame" "${start_view[@]}"
    # A capture shows only what lies on the X screen: the window goes to its corner first.
    xdotool windowmove "$win" 0 0
    xdotool windowsize "$win" 1400 1000
    local until=$((SECONDS + deadline_seconds))
    until [ "$(window_size)" = "1400x1000" ]; do
        [ $SECONDS -lt $until ] || fail "the window did not take the size 1400 x 1000"
        sleep 0.05
    done
    width=1400 height=1000 ox=60 oy=20 k=2
    local bars
    mapfile -t bars < <(black_bar_points)
    expect "the picture twice the size, centred between black bars" \
        "${start_view[@]}" "${bars[@]}" "0 0 $colour_ground" "639 415 $colour_ground"
    play_death_and_respawn
    quit_with_esc
}

scenario_no_display() {
    local n=250 status
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    write_test_world "$work"
    for display in ":$n" ""; do
        status=0
        (cd "$work" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" \
            timeout 20 "$game") 2>"$work/stderr" >/dev/null || status=$?
        [ "$status" -eq 1 ] || fail "exit status $status with DISPLAY=\"$display\", not 1"
        # Only the line is ours: a display library tried on the way may add its own notes.
        [ "$(grep -c "cannot open the window: ." "$work/stderr")" -eq 1 ] ||
            fail "not one line with the reason on standard error"
        step "DISPLAY=\"$display\": status 1, \"$(grep "cannot open" "$work/stderr")\""
    done
}

# Ctrl-C and a plain kill end the program as they end any other: nothing turns them into a
# close request that the game would ignore.
scenario_signals() {
    start_x_server
    write_test_world "$work"
    local signal status until
    for signal in TERM INT; do
        # A background job would start with Ctrl-C's signal ignored; a terminal's would not.
        (cd "$work" && exec env --default-signal=INT "$game") 2>"$work/stderr" >/dev/null &
        game_pid=$!
        find_window
        kill -s "$signal" "$game_pid"
        until=$((SECONDS + deadline_seconds))
        while kill -0 "$game_pid" 2>/dev/null; do
            [ $SECONDS -lt $until ] || fail "SIG$signal did not end the program"
            sleep 0.05
        done
        status=0
        wait "$game_pid" || status=$?
        game_pid=""
        [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
            fail "exit status $status after SIG$signal, not death by the signal"
        step "SIG$signal ended the program (status $status)"
    done
}

# A map exported, played with "tilewalker-tiled play --watch", and saved again by Tiled itself
# with the cell below the player changed: the change is on screen within a second of the save,
# and Esc ends the game and the tool with status 0 and no scratch left behind.
scenario_tiled_watch() {
    local tool="${TILEWALKER_TILED:?the path of tilewalker-tiled}" tool_pid map="$work/map/world.tmx"
    command -v tiled >/dev/null || fail "tiled is not installed"
    start_x_server
    write_test_world "$work/world"
    mkdir -p "$work/map"
    "$tool" export "$work/world" "$map" || fail "export failed"
    [ -s "$work/map/world.tiled-project" ] || fail "export wrote no project file"
    mkdir -p "$work/tmp"
    (cd "$work" && TMPDIR="$work/tmp" PATH="$(dirname "$game"):$PATH" \
        exec "$tool" play "$map" --watch) 2>"$work/stderr" >/dev/null &
    tool_pid=$!
    local until=$((SECONDS + deadline_seconds))
    game_pid=""
    while [ -z "$game_pid" ]; do
        kill -0 "$tool_pid" 2>/dev/null || fail "tilewalker-tiled ended before the game started"
        [ $SECONDS -lt $until ] || fail "tilewalker-tiled started no game"
        game_pid="$(pgrep -P "$tool_pid" | head -n1 || true)"
        [ -n "$game_pid" ] || sleep 0.05
    done
    expect_window tilewalker
    expect "the first frame of the played map" "${start_view[@]}" \
        "$(centre 10 7 "$colour_ground")"

    # The edited copy: in the cells layer, row 11, column 15 takes the tile of row 10, column
    # 18 (a "2").
    awk -F, -v OFS=, '
        /<layer / { cells = /name="cells"/ }
        cells && /<data encoding="csv">/ { row = -1; inside = 1; print; next }
        inside && /<\/data>/ { inside = 0 }
        inside { row++; if (row == 10) two = $19; if (row == 11) $16 = two }
        { print }' "$map" >"$work/map/edited.tmx"
    cmp -s "$map" "$work/map/edited.tmx" && fail "the edited copy is the same as the map"
    QT_QPA_PLATFORM=offscreen timeout 30 tiled --export-map "$work/map/edited.tmx" "$map" \
        2>"$work/tiled.log" || fail "tiled --export-map failed: $(cat "$work/tiled.log")"
    local saved=$EPOCHREALTIME seen
    until capture && matches "$(centre 10 7 "$colour_two")" "$(centre 10 6 "$colour_player")"; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended before the change showed"
        awk -v a="$saved" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a < 2) }' ||
            fail "the saved cell did not show within 2 s"
        sleep 0.02
    done
    seen=$EPOCHREALTIME
    awk -v a="$saved" -v b="$seen" 'BEGIN { printf "-- the save showed after %.0f ms\n", (b - a) * 1000; exit !(b - a < 1) }' ||
        fail "the saved cell showed more than 1 s after the save"
    expect "the rest of the view as it was" "${start_view[@]}"

    local status
    hold_esc_until_gone "$tool_pid" "the tool"
    kill -0 "$game_pid" 2>/dev/null && fail "the game outlived the tool"
    game_pid=""
    [ "$status" -eq 0 ] || fail "tilewalker-tiled ended with status $status after Esc, not 0"
    [ -z "$(ls -A "$work/tmp")" ] || fail "scratch left behind: $(ls -A "$work/tmp")"
    step "Esc held ended the game and the tool with status 0, scratch removed"
}

# The project file that export writes, opened by Tiled itself as a world maker's last session
# would reopen it: F5 over the map runs "Play in tilewalker" with the map's path as one argument,
# spaces and all (a stand-in for tilewalker-tiled on the PATH writes down what it was given).
scenario_tiled_project() {
    local tool="${TILEWALKER_TILED:?the path of tilewalker-tiled}" tiled_pid folder="$work/my maps"
    command -v tiled >/dev/null || fail "tiled is not installed"
    start_x_server 1280x1024x24
    write_test_world "$work/world"
    mkdir -p "$folder" "$work/bin" "$work/home/.config/mapeditor.org"
    "$tool" export "$work/world" "$folder/a world.tmx" || fail "export failed"
    printf '#!/bin/sh\nprintf "[%%s]\\n" "$@" >"%s/given"\n' "$work" >"$work/bin/tilewalker-tiled"
    chmod +x "$work/bin/tilewalker-tiled"
    printf '[Project]\nLastSession=%s/a world.tiled-session\n' "$folder" \
        >"$work/home/.config/mapeditor.org/tiled.conf"
    printf '{"project": "a world.tiled-project", "openFiles": ["a world.tmx"], "activeFile": "a world.tmx"}\n' \
        >"$folder/a world.tiled-session"
    HOME="$work/home" PATH="$work/bin:$PATH" tiled --new-instance >"$work/tiled.log" 2>&1 &
    tiled_pid=$!
    game_pid=$tiled_pid  # ended with the X server, whatever happens
    find_window --name '^a world.tmx'
    step "tiled opened the map in the project"
    local until=$((SECONDS + deadline_seconds))
    until [ -s "$work/given" ]; do
        [ $SECONDS -lt $until ] || fail "F5 ran no command: $(cat "$work/tiled.log")"
        xdotool mousemove --window "$win" 300 35 click 1 key F5
        sleep 0.5
    done
    [ "$(cat "$work/given")" = "$(printf '[play]\n[%s]\n[--watch]' "$folder/a world.tmx")" ] ||
        fail "the command was given: $(cat "$work/given")"
    step "F5 ran tilewalker-tiled play \"$folder/a world.tmx\" --watch"
    kill "$tiled_pid"
    wait "$tiled_pid" 2>/dev/null || true
    game_pid=""
}

source "$here/desktop.sh"

case "$scenario" in
    play | title_without_data | resized | no_display | signals) "scenario_$scenario" ;;
    command_line | world_argument | fullscreen | icon | package) "scenario_$scenario" ;;
    tiled_watch | tiled_project) "scenario_$scenario" ;;
    *) fail "no scenario named $scenario" ;;
esac
echo "PASS ($scenario)"
