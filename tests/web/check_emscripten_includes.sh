#!/usr/bin/env bash
# Keeps emscripten inside the browser half: only platform/web/*.cpp may include an emscripten
# header, so that its own headers (platform/web/*.h) stay plain C++ and the native tests can use
# them. Usage: check_emscripten_includes.sh SOURCE_ROOT. Prints each offending file:line, exits 1
# when there is any and 0 when the tree is clean. With --self-test, shows on scratch trees that it
# bites.
set -u

if [[ ${1:-} == --self-test ]]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch"/{clean,header,room,beside}/src/{platform/web,play}
    echo '#include <emscripten/html5.h>' >"$scratch/clean/src/platform/web/window.cpp"
    echo '#include "emscripten.h"' >"$scratch/header/src/platform/web/keys.h"
    echo ' #  include <emscripten.h>' >"$scratch/room/src/play/main_loop.cpp"
    echo '#include <emscripten.h>' >"$scratch/beside/src/platform/web_window.cpp"
    "$0" "$scratch/clean/src" >/dev/null || { echo "a clean tree was refused"; exit 1; }
    for tree in header room beside; do
        if "$0" "$scratch/$tree/src" >/dev/null; then
            echo "the check let $tree through"
            exit 1
        fi
    done
    echo "the check bites on scratch trees"
    exit 0
fi

root=${1:?usage: check_emscripten_includes.sh SOURCE_ROOT}
[[ -d $root ]] || { echo "no such folder: $root" >&2; exit 2; }
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](emscripten[/.][^>"]*)[>"]'
failures=0
while IFS= read -r -d '' file; do
    relative=${file#"$root"/}
    [[ $relative == platform/web/*.cpp ]] && continue
    number=0
    while IFS= read -r line || [[ -n $line ]]; do
        number=$((number + 1))
        if [[ $line =~ $include ]]; then
            echo "$relative:$number: includes ${BASH_REMATCH[1]} outside platform/web/*.cpp"
            failures=$((failures + 1))
        fi
    done <"$file"
done < <(find "$root" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ((failures > 0)); then
    echo "emscripten may be included only by platform/web/*.cpp ($failures found)"
    exit 1
fi
echo "emscripten stays inside platform/web/*.cpp: clean"
