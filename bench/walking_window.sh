#!/usr/bin/env bash
# The real program in a window under Xvfb while the player walks: an arrow key every other
# frame (the fastest the key latch lets a key act), round a small square so that the view
# moves with every key, and the whole-process CPU (all threads) over the run. Goal: at most 2%.
# Usage: bench/walking_window.sh [SECONDS] [GAME]   (30 s, build/release/tilewalker by default)
set -euo pipefail
source "$(dirname "$0")/xvfb_game.sh"
seconds="${1:-30}"
game="$(realpath "${2:-$root/build/release/tilewalker}")"
[ -x "$game" ] || die "no program at $game: build first (scripts/play or scripts/test)"
key_ms=167  # two frames of 1/12 s

start_x_server
folder="$(world_folder)"
start_game "$folder"
sleep 2  # loading and the first frame are not walking
keys=()
for ((i = 0; i < seconds * 1000 / key_ms / 8 + 1; i++)); do
    keys+=(Right Right Down Down Left Left Up Up)
done
xdotool key --window "$win" --delay "$key_ms" "${keys[@]}" &
keys_pid=$!
start_cpu="$(cpu_seconds)"
sleep "$seconds"
end_cpu="$(cpu_seconds)"
kill "$keys_pid" 2>/dev/null || true
wait "$keys_pid" 2>/dev/null || true
quit_with_esc

echo "world: $folder/data"
echo "walking for $seconds s, a key every $key_ms ms: $(awk -v a="$start_cpu" -v b="$end_cpu" \
    -v s="$seconds" 'BEGIN { printf "%.3f s of CPU, %.2f%% of one core", b - a, 100 * (b - a) / s }')"
echo "exit status after Esc: $exit_status"
