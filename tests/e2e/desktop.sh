# The scenarios of the program as a desktop program: its command line, a world named on it,
# full screen, the window icon, and the Debian package played as its menu entry starts it.
# Sourced by run.sh, whose helpers they use.

source_root="$(cd "$here/../.." && pwd)"

# run_program FOLDER PROGRAM [ARGUMENT...]: runs it to its end with no display, so that a run
# that got as far as opening a window would end with status 1; leaves $status, $work/out and
# $work/stderr.
run_program() {
    local folder="$1"
    shift
    status=0
    (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$@") \
        >"$work/out" 2>"$work/stderr" || status=$?
}

# expect_refused LABEL [ARGUMENT...]: the game refuses its command line with status 2, one line
# on standard error and nothing on standard output.
expect_refused() {
    local label="$1"
    shift
    run_program "$work" "$game" "$@"
    [ "$status" -eq 2 ] || fail "$label: exit status $status, not 2"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$label: not one line on standard error"
    [ ! -s "$work/out" ] || fail "$label: something on standard output"
    step "$label: status 2, \"$(cat "$work/stderr")\""
}

scenario_command_line() {
    write_test_world "$work"
    mkdir -p "$work/plain"
    local args
    for args in --help -h; do
        run_program "$work" "$game" "$args"
        [ "$status" -eq 0 ] || fail "$args: exit status $status, not 0"
        [ ! -s "$work/stderr" ] || fail "$args: something on standard error"
        grep -q '^Usage: tilewalker \[WORLD\]' "$work/out" || fail "$args: no usage line"
        grep -q 'F11, Alt+Enter' "$work/out" || fail "$args: the keys are not listed"
        grep -q '^Exit status' "$work/out" || fail "$args: the exit statuses are not listed"
        step "$args: the usage, the keys and the exit statuses on standard output, status 0"
    done
    run_program "$work" "$game" --version
    [ "$status" -eq 0 ] && [ ! -s "$work/stderr" ] || fail "--version: status $status"
    grep -qx 'tilewalker [0-9][0-9.]*' "$work/out" || fail "--version printed: $(cat "$work/out")"
    step "--version: \"$(cat "$work/out")\", status 0"
    # Status 2 with no display: the line came before any window was tried.
    for args in --fullscreen -x "$work/missing" "$work/plain" "$work/data/map.txt"; do
        expect_refused "$args" "$args"
    done
    # The help and the version only alone: with anything else, a wrong command line.
    local -a words
    for args in "--help $work" "-v --help" "$work -h"; do
        read -r -a words <<<"$args"
        expect_refused "$args" "${words[@]}"
    done
    # A lone dash names a folder, and so does whatever follows --: the game goes on to its
    # window (status 1 with no display), with no help and no option refused.
    write_test_world "$work/-"
    write_test_world "$work/--help"
    for args in "-" "-- --help"; do
        read -r -a words <<<"$args"
        run_program "$work" "$game" "${words[@]}"
        [ "$status" -eq 1 ] || fail "$args: exit status $status, not 1: $(cat "$work/stderr")"
        grep -q "cannot open the window" "$work/stderr" || fail "$args: $(cat "$work/stderr")"
        [ ! -s "$work/out" ] || fail "$args: something on standard output"
        step "$args: a world folder, played until the window could not open (status 1)"
    done
}

# A world named on the command line, from a working directory that holds no world, both ways:
# the folder that holds data, by its full path, and the data folder, by a relative one.
scenario_world_argument() {
    start_x_server
    mkdir -p "$work/worlds/first" "$work/elsewhere"
    write_test_world "$work/worlds/first"
    local world
    for world in "$work/worlds/first" "../worlds/first/data"; do
        start_game "$game" "$work/elsewhere" "$world"
        expect_window tilewalker
        expect "the first frame of the world in $world" "${start_view[@]}"
        [ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
        quit_with_esc
    done
}

# expect_size WxH: waits until the window has that size.
expect_size() {
    local until=$((SECONDS + deadline_seconds))
    until [ "$(window_size)" = "$1" ]; do
        [ $SECONDS -lt $until ] || fail "the window is $(window_size), not $1"
        sleep 0.05
    done
}

# Full screen needs a window manager to grant it: a small one, on a screen of 1600 x 1200,
# where the picture takes whole steps of 2 between bars 160 and 120 pixels wide.
scenario_fullscreen() {
    command -v evilwm >/dev/null || fail "evilwm is not installed"
    start_x_server
    evilwm --bw 0 --fn fixed >"$work/wm.log" 2>&1 &
    local wm_pid=$!
    sleep 0.5
    kill -0 "$wm_pid" 2>/dev/null || fail "the window manager did not start: $(cat "$work/wm.log")"
    write_test_world "$work"
    start_game "$game" "$work"
    expect_window tilewalker
    expect "the first frame" "${start_view[@]}"

    press Left
    expect "the death screen" "${death_view[@]}"
    press F11
    expect_size 1600x1200
    width=1600 height=1200 ox=160 oy=120 k=2
    local bars
    mapfile -t bars < <(black_bar_points)
    expect "F11: the death screen twice the size, filling the screen between black bars" \
        "${death_view[@]}" "${bars[@]}"

    # Fourteen more switches, seven each way with each key, back to full screen. Had one of
    # them put a key text in the queue, the queue would still hold texts after the respawn;
    # the latch set by the fatal step would then throw the next arrow away with them.
    local n
    for n in 1 2 3 4 5 6 7; do
        press alt+Return
        expect_size 640x480
        press F11
        expect_size 1600x1200
    done
    step "switched to the window and back seven times each way, with Alt+Enter and F11"
    sleep 0.3
    click 50 104
    expect "a click on \"Okay\" in full screen: the player back on the start point" \
        "${after_respawn[@]}" "${bars[@]}"
    sleep 0.3
    press Right
    expect "the next arrow acts at once: no key text was queued by the switches" \
        "$(centre 10 6 "$colour_player")" "$(centre 9 6 "$colour_ground")" \
        "$(centre 8 6 "$colour_hazard")" "$(centre 11 6 "$colour_wall")"

    press alt+Return
    expect_size 640x480
    width=640 height=480 ox=0 oy=0 k=1
    expect "Alt+Enter: back in the 640 x 480 window" "$(centre 10 6 "$colour_player")" \
        "$(centre 11 6 "$colour_wall")" "0 0 $colour_ground"
    quit_with_esc
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
}

# The icon is the figure built into the program, not the data folder's: the test world's player
# is a plain orange square, the icon the shipped figure.
scenario_icon() {
    start_x_server
    write_test_world "$work"
    start_game "$game" "$work"
    expect_window tilewalker
    # As plain numbers: width, height, then one 0xAARRGGBB value a pixel.
    xprop -id "$win" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | tr -d ' ' |
        cut -d= -f2 | tr , '\n' >"$work/icon"
    convert "$source_root/data/guy.bmp" -alpha set -transparent '#FF00FF' -depth 8 RGBA:- |
        od -An -v -tu1 -w4 |
        awk 'BEGIN {print 32; print 32}
             {printf "%.0f\n", ($4 == 0) ? 0 : (($4 * 256 + $1) * 256 + $2) * 256 + $3}' \
        >"$work/figure"
    cmp -s "$work/icon" "$work/figure" ||
        fail "_NET_WM_ICON is not the 32 x 32 figure of data/guy.bmp: $(head -c 200 "$work/icon")"
    step "_NET_WM_ICON holds the 32 x 32 player figure, its key colour clear"
    quit_with_esc
}

# The Debian package of this build: made by CPack, checked by lintian, installed into and
# removed from a scratch root, then unpacked and played as its menu entry would start it.
scenario_package() {
    local build
    build="$(dirname "$game")"
    local deb
    (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" \
        >"$work/cpack.log") || fail "cpack failed: $(cat "$work/cpack.log")"
    deb="$(ls "$work"/package/tilewalker_*.deb)"
    step "package: $(basename "$deb")"
    dpkg-deb -I "$deb" >"$work/info"
    grep -q '^ Section: games' "$work/info" || fail "not in the games section"
    grep -q '^ Depends: .*libsdl2' "$work/info" || fail "no dependency on SDL"
    lintian --fail-on error "$deb" >"$work/lintian" 2>&1 ||
        fail "lintian: $(grep -v 'root privileges' "$work/lintian")"
    step "lintian: no errors ($(grep -c '^W:' "$work/lintian" || true) warnings)"

    local admin="$work/dpkg/var/lib/dpkg"
    mkdir -p "$admin/info" "$admin/updates"
    : >"$admin/status"
    dpkg --root="$work/dpkg" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 ||
        fail "dpkg -i: $(cat "$work/dpkg.log")"
    [ -x "$work/dpkg/usr/games/tilewalker" ] || fail "dpkg -i installed no program"
    dpkg --root="$work/dpkg" -r tilewalker >>"$work/dpkg.log" 2>&1 ||
        fail "dpkg -r: $(cat "$work/dpkg.log")"
    [ -z "$(find "$work/dpkg" -path "$work/dpkg/var" -prune -o -not -type d -print)" ] ||
        fail "dpkg -r left files behind"
    step "dpkg -i and dpkg -r in a scratch root: installed, then removed whole"

    local root="$work/root"
    dpkg -x "$deb" "$root"
    local file
    for file in usr/games/tilewalker usr/share/tilewalker/data/map.txt \
        usr/share/applications/tilewalker.desktop usr/share/man/man6/tilewalker.6.gz \
        usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/tilewalker.png \
        usr/share/doc/tilewalker/copyright; do
        [ -e "$root/$file" ] || fail "the package has no /$file"
    done
    desktop-file-validate "$root/usr/share/applications/tilewalker.desktop" ||
        fail "the menu entry is not valid"
    man -l "$root/usr/share/man/man6/tilewalker.6.gz" >"$work/man" 2>"$work/man.err"
    grep -q 'TILEWALKER(6)' "$work/man" && grep -q 'EXIT STATUS' "$work/man" ||
        fail "the manual page does not render"
    [ ! -s "$work/man.err" ] || fail "man: $(cat "$work/man.err")"
    step "the manual page renders: $(grep -m1 -A1 NAME "$work/man" | tail -n1 | sed 's/^ *//')"

    # The menu's command, with every installed path moved into the scratch root.
    local command
    command="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/tilewalker.desktop")"
    [ "$command" = "/usr/games/tilewalker /usr/share/tilewalker" ] ||
        fail "the menu's command is \"$command\""
    local -a words
    read -r -a words <<<"$command"
    start_x_server
    mkdir "$work/elsewhere"
    start_game "$root${words[0]}" "$work/elsewhere" "$root${words[1]}"
    expect_window tilewalker
    # The shipped world's first frame: its figure in view cell (10, 6), ground all round.
    local figure
    figure="$(convert "$source_root/data/guy.bmp" -crop 1x1+16+16 -depth 8 RGB:- |
        od -An -tu1 | awk '{print $1 "," $2 "," $3}')"
    expect "the shipped world's first frame, from $command" "336 208 $figure" \
        "320 416 $colour_black" "639 479 $colour_black"
    capture
    matches black && fail "the frame is black"
    quit_with_esc
}
