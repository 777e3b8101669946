#!/usr/bin/env bash
# The real program in a window under Xvfb, left alone: whole-process CPU (all threads) while
# it idles, and peak memory. Goals: at most 0.1% of one core, at most 40 MiB.
# Usage: bench/idle_window.sh [SECONDS] [GAME]   (30 s, build/release/tilewalker by default)
set -euo pipefail
source "$(dirname "$0")/xvfb_game.sh"
seconds="${1:-30}"
game="$(realpath "${2:-$root/build/release/tilewalker}")"
[ -x "$game" ] || die "no program at $game: build first (scripts/play or scripts/test)"

start_x_server 1280x1024x24
folder="$(world_folder)"
start_game "$folder"
sleep 2  # loading and the first frame are not idling
start_cpu="$(cpu_seconds)"
sleep "$seconds"
end_cpu="$(cpu_seconds)"
peak_kib="$(status_value VmHWM)"
threads="$(status_value Threads)"
quit_with_esc

echo "world: $folder/data"
echo "idle for $seconds s: $(awk -v a="$start_cpu" -v b="$end_cpu" -v s="$seconds" \
    'BEGIN { printf "%.3f s of CPU, %.2f%% of one core", b - a, 100 * (b - a) / s }')"
echo "CPU from start to the end of the idle run: $end_cpu s"
echo "peak RSS (VmHWM): $(awk -v k="$peak_kib" 'BEGIN { printf "%.1f MiB", k / 1024 }'), threads: $threads"
echo "exit status after Esc: $exit_status"
