#!/usr/bin/env bash
# Proves the SDL layering check can fail: each case builds a small scratch tree, adds or changes
# a few files and runs the check on it, expecting its exit status and the line it must point at.
# Usage: check_sdl_includes_test.sh PATH_TO_check_sdl_includes.sh
set -u

check=${1:?usage: check_sdl_includes_test.sh PATH_TO_check_sdl_includes.sh}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A tree shaped like ours that passes: SDL only in platform/sdl/, and the program reaching the
# window through a header that keeps SDL to itself.
makeCleanTree() {
    local tree=$1
    mkdir -p "$tree/game" "$tree/platform/sdl" "$tree/world"
    printf '#include "platform/window.h"\n#include "game/startup.h"\n' >"$tree/game/main.cpp"
    printf '#pragma once\nvoid runGame();\n' >"$tree/game/startup.h"
    printf '#include "game/startup.h"\n#include <string>\n' >"$tree/game/startup.cpp"
    printf '#pragma once\nint runInWindow();\n' >"$tree/platform/window.h"
    printf '#include "platform/window.h"\n#include <SDL.h>\n' >"$tree/platform/sdl/window.cpp"
    printf '#pragma once\n#include <SDL.h>\n' >"$tree/platform/sdl/input.h"
    printf '#include "platform/sdl/input.h"\n' >"$tree/platform/sdl/input.cpp"
    printf '#include "platform/font8x8.h"\n' >"$tree/platform/screen.cpp"
    printf '#pragma once\n' >"$tree/platform/font8x8.h"
    printf '#pragma once\n#include <cstdint>\n' >"$tree/world/world.h"
}

source "$(dirname "$0")/cases.sh"

runCase "a tree with SDL only in platform/sdl/ passes" 0 ""

runCase "a game file including <SDL.h>" 1 "game/startup.cpp:2:" \
    game/startup.cpp $'#include "game/startup.h"\n#include <SDL.h>\n'
runCase "a header with spaces around the # and a quoted SDL name" 1 "world/world.h:2:" \
    world/world.h $'#pragma once\n  #  include "SDL_video.h"\n'
runCase "SDL reached through its SDL2/ folder" 1 "display/frame.cpp:1:" \
    display/frame.cpp $'#include <SDL2/SDL_render.h>\n'
runCase "a platform file outside sdl/" 1 "platform/screen.cpp:2:" \
    platform/screen.cpp $'#include "platform/font8x8.h"\n#include <SDL.h>\n'
runCase "a platform file named sdl_* beside the folder" 1 "platform/sdl_audio.cpp:1:" \
    platform/sdl_audio.cpp $'#include <SDL_audio.h>\n'
runCase "a header in platform/sdl/ but not .h" 1 "platform/sdl/audio.hpp:1:" \
    platform/sdl/audio.hpp $'#include <SDL_audio.h>\n'
runCase "an sdl/ folder outside the platform" 1 "game/sdl/main.cpp:1:" \
    game/sdl/main.cpp $'#include <SDL.h>\n'
runCase "the program including a platform header that includes SDL" 1 \
    'game/main.cpp:2: #include "platform/sdl/input.h" brings in SDL (from platform/sdl/input.h:2)' \
    game/main.cpp $'#include "platform/window.h"\n#include "platform/sdl/input.h"\n'
runCase "SDL reached through two of our headers" 1 "game/main.cpp:1:" \
    platform/window.h $'#pragma once\n#include "platform/sdl/input.h"\n'
runCase "SDL reached through a header named next to the file" 1 "world/world.cpp:1:" \
    world/world.cpp $'#include "loader.h"\n' \
    world/loader.h $'#pragma once\n#include <SDL.h>\n'
runCase "headers that include each other, with SDL at the end of the loop" 1 "game/startup.cpp:1:" \
    game/startup.cpp $'#include "platform/sdl/a.h"\n' \
    platform/sdl/a.h $'#pragma once\n#include "platform/sdl/b.h"\n' \
    platform/sdl/b.h $'#pragma once\n#include "platform/sdl/a.h"\n#include <SDL.h>\n'
runCase "headers that include each other without SDL" 0 "" \
    world/a.h $'#pragma once\n#include "world/b.h"\n' \
    world/b.h $'#pragma once\n#include "world/a.h"\n'
runCase "an include of SDL that is commented out" 0 "" \
    game/startup.cpp $'#include "game/startup.h"\n// #include <SDL.h>\n'
runCase "a last line without a newline is still read" 1 "game/startup.cpp:2:" \
    game/startup.cpp $'#include "game/startup.h"\n#include <SDL.h>'

finishCases
