#!/usr/bin/env bash
# "tilewalker-tiled play" with a stand-in for the game that writes down what it was given and
# ends as each case needs, found where a build folder keeps the game, or else on the PATH: the exit status passed on, the arguments given without a
# shell, a map that cannot be a world refused as import refuses it, saves imported again while
# the last good world is kept, and the scratch folder gone however the game or the tool ends.
# Usage: play_test.sh TILEWALKER-TILED
set -euo pipefail

tool="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/world.sh"
work="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# The stand-in: its arguments one a line, then how it ends, as $FAKE_END says.
mkdir -p "$work/bin"
cat >"$work/bin/tilewalker" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >"$FAKE_LOG"
case "$FAKE_END" in
    status3) exit 3 ;;
    killed) kill -9 $$ ;;
    wait) exec sleep 60 ;;
esac
EOF
chmod +x "$work/bin/tilewalker"
# A copy of the tool where a build folder keeps it, with the stand-in as that build's game; and
# a copy with no game near it, which finds the one on the PATH.
mkdir -p "$work/build/tools/tiled" "$work/alone"
cp "$work/bin/tilewalker" "$work/build/tilewalker"
cp "$tool" "$work/build/tools/tiled/tilewalker-tiled"
cp "$tool" "$work/alone/tilewalker-tiled"
tool="$work/build/tools/tiled/tilewalker-tiled"

write_test_world "$work/world"
mkdir -p "$work/maps"
"$tool" export "$work/world" "$work/maps/world.tmx" >/dev/null
# Scratch goes here, under a name a shell would split and run.
scratch_root="$work/tmp dir;\$(touch $work/ran)"
mkdir -p "$scratch_root"

# play_bg END ARG...: the tool in the background, its pid in $pid; the game on the PATH is a
# stand-in too, but one that fails.
mkdir -p "$work/wrong"
printf '#!/bin/sh\nexit 99\n' >"$work/wrong/tilewalker"
chmod +x "$work/wrong/tilewalker"
play_bg() {
    FAKE_END="$1" FAKE_LOG="$work/log" TMPDIR="$scratch_root" PATH="$work/wrong:$PATH" \
        "$tool" play "${@:2}" 2>"$work/stderr" &
    pid=$!
}

# wait_for_game: until the stand-in has written its log.
wait_for_game() {
    local tries=0
    until [ -s "$work/log" ]; do
        tries=$((tries + 1))
        [ $tries -lt 200 ] || { fail "the game was not started"; return 1; }
        sleep 0.05
    done
}

expect_no_scratch() {
    [ -z "$(ls -A "$scratch_root")" ] || fail "$1: scratch left behind: $(ls -A "$scratch_root")"
}

ended_with() {
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq "$1" ] || fail "$2: status $status, not $1"
}

echo "-- the game's status is passed on, with its world as one argument and no shell"
rm -f "$work/log"
play_bg status3 "$work/maps/world.tmx"
ended_with 3 "status 3"
mapfile -t given <"$work/log"
[ "${#given[@]}" -eq 2 ] && [ "${given[0]}" = "--" ] || fail "arguments: ${given[*]}"
[[ ${given[1]} == "$scratch_root"/tilewalker-play-*/world ]] || fail "world: ${given[1]}"
[ ! -e "$work/ran" ] || fail "a shell read the scratch folder's name"
expect_no_scratch "status 3"

echo "-- with no game beside the tool, the one on the PATH"
rm -f "$work/log"
FAKE_END=status3 FAKE_LOG="$work/log" TMPDIR="$scratch_root" PATH="$work/bin:$PATH" \
    "$work/alone/tilewalker-tiled" play "$work/maps/world.tmx" 2>"$work/stderr" &
pid=$!
ended_with 3 "the game on the PATH"
expect_no_scratch "the game on the PATH"

echo "-- a game killed by a signal"
rm -f "$work/log"
play_bg killed "$work/maps/world.tmx" --watch
ended_with 137 "killed game"
[ "$(head -n1 "$work/log")" = "--watch" ] || fail "--watch not given to the game"
expect_no_scratch "killed game"

echo "-- a map that cannot be a world: import's line, no game"
rm -f "$work/log"
printf '<map version="1.8"' >"$work/maps/broken.tmx"
import_line="$("$tool" import "$work/maps/broken.tmx" "$work/elsewhere" 2>&1 >/dev/null || true)"
play_bg status3 "$work/maps/broken.tmx" --watch
ended_with 1 "broken map"
[ "$(cat "$work/stderr")" = "$import_line" ] ||
    fail "broken map said: $(cat "$work/stderr") (import says: $import_line)"
[ ! -e "$work/log" ] || fail "a game was started on a broken map"
expect_no_scratch "broken map"

echo "-- saves while the game runs: a picture, a broken map kept out, a good one imported"
rm -f "$work/log"
cp "$work/maps/world.tmx" "$work/maps/good.tmx"
play_bg wait "$work/maps/world.tmx" --watch
wait_for_game
data="$(tail -n1 "$work/log")/data"
game="$(pgrep -P "$pid" || true)"
original="$(cat "$data/map.txt")"
cp "$data/t2.bmp" "$work/maps/world-pictures/t1.bmp"
tries=0
until cmp -s "$data/t1.bmp" "$data/t2.bmp"; do
    tries=$((tries + 1))
    [ $tries -lt 40 ] || { fail "a saved picture was not imported"; break; }
    sleep 0.05
done
printf '<map version="1.8"' >"$work/maps/world.tmx"
sleep 0.5
[ "$(cat "$data/map.txt")" = "$original" ] || fail "a broken save replaced the world"
grep -q "^tilewalker-tiled: " "$work/stderr" || fail "a broken save was not reported"
# Saved as editors do, a new file renamed into place: the start point moved from column 15
# (480 pixels) to column 20.
sed '0,/x="480"/s//x="640"/' "$work/maps/good.tmx" >"$work/maps/world.tmx.new"
mv "$work/maps/world.tmx.new" "$work/maps/world.tmx"
tries=0
until [ "$(head -n1 "$data/map.txt")" = "20,10" ]; do
    tries=$((tries + 1))
    [ $tries -lt 40 ] || { fail "a good save was not imported: $(head -n1 "$data/map.txt")"; break; }
    sleep 0.05
done

echo "-- the tool told to stop ends the game and takes the scratch away"
kill -TERM "$pid"
ended_with 143 "SIGTERM"
[ -n "$game" ] && ! kill -0 "$game" 2>/dev/null || fail "the game outlived the tool"
expect_no_scratch "SIGTERM"

[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
