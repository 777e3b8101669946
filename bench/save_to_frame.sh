#!/usr/bin/env bash
# From a save of the map in Tiled to the new frame on screen, on the shipped world: the map is
# exported, played with "tilewalker-tiled play --watch" under Xvfb, and saved again and again as
# Tiled saves (a new file renamed into place) with the cell below the player changed and changed
# back; each time, the window is captured until that cell shows the change. Goal: under 250 ms.
# Figures are upper bounds: the change came at most one capture earlier (the capture time is
# printed too).
# Usage: bench/save_to_frame.sh [SAVES] [BUILD]   (10 saves, build/release by default)
set -euo pipefail
source "$(dirname "$0")/xvfb_game.sh"
saves="${1:-10}"
build="$(realpath "${2:-$root/build/release}")"
game="$build/tilewalker"
tool="$build/tools/tiled/tilewalker-tiled"
[ -x "$game" ] && [ -x "$tool" ] || die "no programs in $build: build first"
tool_pid=""
stop_all() {
    if [ -n "$tool_pid" ] && kill -0 "$tool_pid" 2>/dev/null; then
        kill "$tool_pid" 2>/dev/null || true
        wait "$tool_pid" 2>/dev/null || true
    fi
    stop_game_and_x_server
}
trap stop_all EXIT

start_x_server
folder="$(world_folder)"
mkdir -p "$work/map"
"$tool" export "$folder" "$work/map/world.tmx" >/dev/null
map="$work/map/world.tmx"
start_x="$(head -n1 "$folder/data/map.txt" | cut -d, -f1)"
start_y="$(head -n1 "$folder/data/map.txt" | cut -d, -f2 | tr -d '\r')"
# The edited map: the cell below the start point takes the code "2" (or "4" if it is a "2").
awk -F, -v OFS=, -v x="$start_x" -v y="$((start_y + 1))" '
    /<layer / { cells = /name="cells"/ }
    cells && /<data encoding="csv">/ { row = -1; inside = 1; print; next }
    inside && /<\/data>/ { inside = 0 }
    inside { row++; if (row == y) $(x + 1) = ($(x + 1) == 19 ? 21 : 19) }
    { print }' "$map" >"$work/map/edited.tmx"
cp "$map" "$work/map/original.tmx"

(cd "$work" && PATH="$build:$PATH" exec "$tool" play "$map" --watch) >/dev/null 2>"$work/stderr" &
tool_pid=$!
until=$((SECONDS + 15))
while [ -z "$game_pid" ]; do
    kill -0 "$tool_pid" 2>/dev/null || die "the tool ended: $(cat "$work/stderr")"
    [ $SECONDS -lt $until ] || die "no game started"
    game_pid="$(pgrep -P "$tool_pid" | head -n1 || true)"
    sleep 0.05
done
wait_for_window
sleep 2  # loading and the first frames

shot="$work/shot.rgb"
# The colour of screen pixel (336, 240), the middle of the cell below the player.
below() {
    import -window "$win" -depth 8 "rgb:$shot" 2>/dev/null
    od -An -v -tu1 -j $(((240 * 640 + 336) * 3)) -N3 "$shot" | tr -s ' '
}
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
before="$(below)"
capture_start="$(now_ms)"
below >/dev/null
capture_ms=$(($(now_ms) - capture_start))
times=()
for ((i = 0; i < saves; i++)); do
    [ $((i % 2)) -eq 0 ] && next="$work/map/edited.tmx" || next="$work/map/original.tmx"
    was="$(below)"
    cp "$next" "$map.new"
    saved="$(now_ms)"
    mv "$map.new" "$map"
    until [ "$(below)" != "$was" ]; do
        [ $(($(now_ms) - saved)) -lt 5000 ] || die "save $i did not show within 5 s"
    done
    times+=($(($(now_ms) - saved)))
    sleep 0.5
done
[ "$(below)" = "$before" ] || die "the last save did not bring the first frame back"

sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "world: $folder/data ($saves saves)"
echo "save to new frame (ms): min ${sorted[0]}, median ${sorted[$((saves / 2))]}, max ${sorted[$((saves - 1))]}"
echo "one capture of the window: ${capture_ms} ms"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
