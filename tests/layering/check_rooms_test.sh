#!/usr/bin/env bash
# Proves the rooms check can fail: each case writes a small scratch tree with one file changed
# and expects the check's exit status and the line it must point at.
# Usage: check_rooms_test.sh PATH_TO_check_rooms.sh
set -u

check=${1:?usage: check_rooms_test.sh PATH_TO_check_rooms.sh}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A tree shaped like ours that passes: each room includes itself and the rooms below it.
makeCleanTree() {
    local tree=$1
    mkdir -p "$tree"/{game,play,display,world,platform}
    printf '#include "platform/window.h"\n#include "game/startup.h"\n' >"$tree/game/main.cpp"
    printf '#include "play/main_loop.h"\n#include "display/frame.h"\n' >"$tree/game/startup.cpp"
    printf '#include "play/death.h"\n#include "world/view.h"\n#include "platform/platform.h"\n' \
        >"$tree/play/main_loop.cpp"
    printf '#include "world/world.h"\n#include <string>\n' >"$tree/display/frame.cpp"
    printf '#include "platform/platform.h"\n' >"$tree/world/world.cpp"
    printf '#include "platform/internal.h"\n#include "platform/window_side.h"\n' \
        >"$tree/platform/screen.cpp"
    mkdir -p "$tree"/platform/{sdl,web}
    printf '#include "platform/sdl/input.h"\n#include "platform/window.h"\n' \
        >"$tree/platform/sdl/window.cpp"
    printf '#include "platform/web/keys.h"\n#include "platform/letterbox.h"\n' \
        >"$tree/platform/web/window.cpp"
}

source "$(dirname "$0")/cases.sh"

runCase "a tree whose rooms point down passes" 0 ""
runCase "play including the program's room" 1 "play/main_loop.cpp:2: play includes game/startup.h" \
    play/main_loop.cpp $'#include "play/death.h"\n#include "game/startup.h"\n'
runCase "world including the drawing room" 1 "world/world.cpp:1:" \
    world/world.cpp $'#include "display/frame.h"\n'
runCase "a header reaching up" 1 "display/frame.h:2:" \
    display/frame.h $'#pragma once\n#include "play/enemies.h"\n'
runCase "the platform including a game room" 1 "platform/screen.cpp:1:" \
    platform/screen.cpp $'#include "world/world.h"\n'
runCase "a game room including the window side" 1 "play/main_loop.cpp:1: the game sees" \
    play/main_loop.cpp $'#include "platform/window_side.h"\n'
runCase "a game room including the tests' face" 1 "display/frame.cpp:1:" \
    display/frame.cpp $'#include "platform/testing.h"\n'
runCase "start-up including the desktop window half" 1 "game/startup.cpp:1: only a program's main" \
    game/startup.cpp $'#include "platform/window.h"\n'
runCase "a browser program's main including its window half" 0 "" \
    game/main_web.cpp $'#include "platform/web/window.h"\n#include "game/startup.h"\n'
runCase "play including a header of the desktop half" 1 "play/main_loop.cpp:1: only a program's main" \
    play/main_loop.cpp $'#include "platform/sdl/input.h"\n'
runCase "the in-memory half including a window half" 1 \
    "platform/screen.cpp:1: only platform/sdl itself and a program's main include platform/sdl/input.h" \
    platform/screen.cpp $'#include "platform/sdl/input.h"\n'
runCase "one window half including the other" 1 "platform/web/window.cpp:1: only platform/sdl itself" \
    platform/web/window.cpp $'#include "platform/sdl/input.h"\n'
runCase "a folder outside the chain" 1 "enemies/enemies.cpp: enemies is not a room" \
    enemies/enemies.cpp $'#include "play/death.h"\n'
runCase "an include in a comment or of a library is not ours" 0 "" \
    world/world.cpp $'// #include "play/main_loop.h"\n#include <vector>\n'

finishCases
