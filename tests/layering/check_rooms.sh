#!/usr/bin/env bash
# Keeps the rooms in one chain: game -> play -> display -> world -> platform. A file may include
# its own room and the rooms below it, never one above. From the platform, the game's rooms see
# only the doorway, platform/platform.h; a window half (platform/window.h, the folders
# platform/sdl/ and platform/web/) is included only by a program's main (game/main*.cpp) and by
# that half itself, and the platform includes no game room.
# Usage: check_rooms.sh SOURCE_ROOT (the folder that holds game/, platform/, ...).
# Prints each offending file:line and exits 1 when there is any; exits 0 when the tree is clean.
set -u

root=${1:?usage: check_rooms.sh SOURCE_ROOT}
if [[ ! -d $root ]]; then
    echo "check_rooms: no such folder: $root" >&2
    exit 2
fi
root=$(cd "$root" && pwd)

declare -A rank=([platform]=0 [world]=1 [display]=2 [play]=3 [game]=4)
ourInclude='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(([a-z_]+)/[^"]+)"'

isWindowHalf() {
    [[ $1 == platform/window.h || $1 == platform/sdl/* || $1 == platform/web/* ]]
}

# The folder of a window half that a path lies in (platform/sdl, platform/web), else empty.
halfFolder() {
    [[ $1 =~ ^(platform/(sdl|web))/ ]] && echo "${BASH_REMATCH[1]}"
}

failures=0
complain() {
    echo "$1"
    failures=$((failures + 1))
}

while IFS= read -r -d '' file; do
    relative=${file#"$root"/}
    room=${relative%%/*}
    if [[ -z ${rank[$room]:-} ]]; then
        complain "$relative: $room is not a room of the chain (game, play, display, world, platform)"
        continue
    fi
    name=${relative##*/}
    number=0
    while IFS= read -r line || [[ -n $line ]]; do
        number=$((number + 1))
        [[ $line =~ $ourInclude ]] || continue
        included=${BASH_REMATCH[1]}
        target=${BASH_REMATCH[2]}
        [[ -n ${rank[$target]:-} ]] || continue  # a library's folder, or a neighbour file
        where="$relative:$number"
        if ((rank[$target] > rank[$room])); then
            complain "$where: $room includes $included, a room above it"
        elif [[ $room == platform ]]; then
            half=$(halfFolder "$included")
            if [[ -n $half && $(halfFolder "$relative") != "$half" ]]; then
                complain "$where: only $half itself and a program's main include $included"
            fi
        elif [[ $room != platform && $target == platform ]]; then
            if isWindowHalf "$included"; then
                [[ $room == game && $name == main*.cpp ]] ||
                    complain "$where: only a program's main may include a window half ($included)"
            elif [[ $included != platform/platform.h ]]; then
                complain "$where: the game sees the platform only through platform/platform.h, not $included"
            fi
        fi
    done <"$file"
done < <(find "$root" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if ((failures > 0)); then
    echo "rooms out of their chain ($failures found)"
    exit 1
fi
echo "rooms in one chain: clean"
exit 0
