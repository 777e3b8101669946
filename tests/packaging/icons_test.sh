#!/usr/bin/env bash
# The icons in the tree are the player figure as data/guy.bmp has it now: made again into a
# scratch folder, each must show the same pixels, at the size its folder names.
# Usage: icons_test.sh SOURCE_ROOT
set -euo pipefail
root="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$root/packaging/make-icons.sh" "$scratch"
kept=$(cd "$root/packaging/icons" && find . -name '*.png' | sort)
made=$(cd "$scratch" && find . -name '*.png' | sort)
if [ "$kept" != "$made" ]; then
    echo "FAIL: the icons kept are not the icons made:"
    diff <(echo "$kept") <(echo "$made") || true
    exit 1
fi
failures=0
for icon in $kept; do
    size="${icon#./}"
    size="${size%%/*}"
    actual="$(identify -format '%wx%h' "$root/packaging/icons/$icon")"
    # compare prints how many pixels differ, and exits 1 when any does.
    differ="$(compare -metric AE "$root/packaging/icons/$icon" "$scratch/$icon" null: 2>&1 || true)"
    if [ "$actual" != "$size" ] || [ "$differ" != "0" ]; then
        echo "FAIL: $icon is $actual, $differ pixels unlike the figure: run make-icons.sh"
        failures=$((failures + 1))
    else
        echo "ok: $icon"
    fi
done
[ "$failures" -eq 0 ]
