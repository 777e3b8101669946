#!/usr/bin/env bash
# The example world the documents start a maker from: the map they show is its map, and the
# check finds it playable without a single warning.
# Usage: example_world.sh SOURCE_ROOT TILEWALKER_CHECK
set -euo pipefail
root="$1"
check="$2"
world="$root/docs/example-world/data"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The first plain block of the map section is the map.
shown="$(awk '/^### `map.txt`/ {section = 1} section && /^```$/ {if (inside) exit; inside = 1; next}
              inside {print}' "$root/docs/making-worlds.md")"
[ -n "$shown" ] || fail "no map block in the map.txt section of docs/making-worlds.md"
[ "$shown" = "$(cat "$world/map.txt")" ] ||
    fail "the map in docs/making-worlds.md is not docs/example-world/data/map.txt"

status=0
report="$("$check" --all "$world")" || status=$?
echo "$report"
[ "$status" -eq 0 ] || fail "the check's status is $status, not 0"
[ "$(tail -n1 <<<"$report")" = "playable" ] || fail "not playable"
! grep -q '^warnings:' <<<"$report" || fail "the check warns about the example world"
grep -q '^pictures: all read$' <<<"$report" || fail "not every picture is read"
