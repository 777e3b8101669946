#!/usr/bin/env bash
# Keeps the window library inside the platform: only the .cpp and .h files of platform/sdl/ may
# include an SDL header, and no other file may reach one through a header of ours.
# Usage: check_sdl_includes.sh SOURCE_ROOT (the folder that holds game/, platform/, ...).
# Prints each offending file:line and exits 1 when there is any; exits 0 when the tree is clean.
set -u

root=${1:?usage: check_sdl_includes.sh SOURCE_ROOT}
if [[ ! -d $root ]]; then
    echo "check_sdl_includes: no such folder: $root" >&2
    exit 2
fi
root=$(cd "$root" && pwd)

# An include whose path, or any folder in it, starts with SDL: <SDL.h>, "SDL_video.h",
# <SDL2/SDL.h>. Our own headers in platform/sdl/ are lower case and are followed separately.
sdlInclude='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*/)?SDL'
anyInclude='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"]'

mayUseSdl() {
    local relative=$1
    [[ $relative == platform/sdl/*.cpp || $relative == platform/sdl/*.h ]]
}

# Where an include of one of our files resolves: next to the including file, then from the root.
# Fails for library headers, which are not in the tree.
resolveInclude() {
    local from=$1 path=$2
    local candidate
    for candidate in "$(dirname "$from")/$path" "$root/$path"; do
        if [[ -f $candidate ]]; then
            (cd "$(dirname "$candidate")" && echo "$(pwd)/$(basename "$candidate")")
            return 0
        fi
    done
    return 1
}

files=()
while IFS= read -r -d '' file; do
    files+=("$file")
done < <(find "$root" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \
    -o -name '*.inl' \) -print0 | sort -z)

# One pass over the tree: each file's SDL includes, and its includes of our own files.
declare -A exposure  # file -> "file:line" where SDL first comes in, directly or through headers
directLines=()       # "file<TAB>line number<TAB>text" of each SDL include
edges=()             # "file<TAB>line number<TAB>included file<TAB>text"
for file in "${files[@]}"; do
    number=0
    while IFS= read -r line || [[ -n $line ]]; do
        number=$((number + 1))
        if [[ $line =~ $sdlInclude ]]; then
            directLines+=("$file"$'\t'"$number"$'\t'"$line")
            if [[ -z ${exposure[$file]:-} ]]; then
                exposure[$file]="${file#"$root"/}:$number"
            fi
        elif [[ $line =~ $anyInclude ]] &&
            target=$(resolveInclude "$file" "${BASH_REMATCH[1]}"); then
            edges+=("$file"$'\t'"$number"$'\t'"$target"$'\t'"$line")
        fi
    done <"$file"
done

# A file that includes a file bringing in SDL brings it in too; repeat until nothing changes,
# which also settles include cycles.
changed=1
while ((changed)); do
    changed=0
    for edge in "${edges[@]}"; do
        IFS=$'\t' read -r from _ target _ <<<"$edge"
        if [[ -n ${exposure[$target]:-} && -z ${exposure[$from]:-} ]]; then
            exposure[$from]=${exposure[$target]}
            changed=1
        fi
    done
done

failures=0
for entry in "${directLines[@]}"; do
    IFS=$'\t' read -r file number text <<<"$entry"
    if ! mayUseSdl "${file#"$root"/}"; then
        echo "${file#"$root"/}:$number: includes an SDL header outside platform/sdl/: $text"
        failures=$((failures + 1))
    fi
done
for edge in "${edges[@]}"; do
    IFS=$'\t' read -r file number target text <<<"$edge"
    if ! mayUseSdl "${file#"$root"/}" && [[ -n ${exposure[$target]:-} ]]; then
        echo "${file#"$root"/}:$number: $text brings in SDL (from ${exposure[$target]})"
        failures=$((failures + 1))
    fi
done

if ((failures > 0)); then
    echo "SDL may be included only by platform/sdl/*.cpp and platform/sdl/*.h ($failures found)"
    exit 1
fi
echo "SDL stays inside platform/sdl/: clean"
exit 0
