#!/usr/bin/env bash
# Plays the real program under Xvfb for a long while with random keys and clicks, deaths and
# respawns among them: it must neither crash nor hang. Reports memory at the start and the end,
# CPU over the run and over a last stretch with no input. Goals: RSS growth under 1 MiB, idle
# CPU at most 3% of one core.
# Random play seldom walks far, so the world's start point is moved beside its first hazard
# "7" with a free cell to its right (every other file as shipped); KEEP_START=1 keeps it.
# Usage: bench/endurance.sh [SECONDS] [GAME]   (600 s, build/release/tilewalker by default)
set -euo pipefail
source "$(dirname "$0")/xvfb_game.sh"
seconds="${1:-600}"
game="$(realpath "${2:-$root/build/release/tilewalker}")"
text_mask="$(dirname "$game")/tests/e2e/text-mask"
[ -x "$game" ] || die "no program at $game: build first (scripts/play or scripts/test)"
idle_seconds=10

# move_start_beside_hazard FOLDER: a copy of FOLDER/data in $work/play, its start moved.
moved_start=""
move_start_beside_hazard() {
    local start
    mkdir -p "$work/play"
    cp -r "$1/data" "$work/play/data"
    start="$(LC_ALL=C awk 'NR > 1 {
            sub(/\r$/, "")
            for (x = 1; x < length($0); x++) {
                right = substr($0, x + 1, 1)
                if (substr($0, x, 1) == "7" && right <= "4") { print x "," NR - 2; exit }
            }
        }' "$1/data/map.txt")"
    [ -n "$start" ] || return 0
    { echo "$start"; tail -n +2 "$1/data/map.txt"; } >"$work/play/data/map.txt"
    moved_start=" (start moved to $start, beside a hazard)"
}

start_x_server 1280x1024x24
folder="$(world_folder)"
world="$folder/data"
if [ "${KEEP_START:-0}" != 1 ]; then
    move_start_beside_hazard "$folder"
    folder="$work/play"
fi
start_game "$folder"
sleep 3
rss_start="$(status_value VmRSS)"
cpu_start="$(cpu_seconds)"

# Whether the death screen shows: every pixel that "Okay" lights is white.
okay_lit=""
if [ -x "$text_mask" ]; then
    okay_lit="$("$text_mask" Okay | tr -d '\n')"
fi
death_screen_showing() {
    [ -n "$okay_lit" ] || return 1
    timeout 10 import -window "$win" -crop 32x8+40+100 -depth 8 rgb:- 2>/dev/null | od -An -v -tu1 -w3 |
        awk -v lit="$okay_lit" '
            { if (substr(lit, NR, 1) == "#" && $0 !~ /^ *255 +255 +255 *$/) bad = 1 }
            END { exit (NR == length(lit) && !bad) ? 0 : 1 }'
}

click_at() {
    xdotool mousemove --window "$win" "$1" "$2" mousedown 1
    sleep 0.15
    xdotool mouseup 1
}

keys=(Up Down Left Right Up Down Left Right space a Return F1)
presses=0 clicks=0 deaths=0
end=$((SECONDS + seconds))
next_okay=$((SECONDS + 2))
while [ $SECONDS -lt $end ]; do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        status=0
        wait "$game_pid" || status=$?
        game_pid=""
        die "the program ended during the run, status $status: $(tail -n3 "$work/stderr")"
    fi
    if [ $SECONDS -ge $next_okay ]; then
        if death_screen_showing; then
            deaths=$((deaths + 1))
        fi
        click_at 50 104
        clicks=$((clicks + 1))
        next_okay=$((SECONDS + 2))
    elif [ $((RANDOM % 25)) -eq 0 ]; then
        click_at $((RANDOM % 640)) $((RANDOM % 480))
        clicks=$((clicks + 1))
    else
        xdotool key "${keys[RANDOM % ${#keys[@]}]}"
        presses=$((presses + 1))
    fi
    sleep "0.$((5 + RANDOM % 20))"
done
click_at 50 104  # out of a death screen, if the last key led to one
rss_end="$(status_value VmRSS)"
cpu_end="$(cpu_seconds)"
sleep "$idle_seconds"
cpu_idle_end="$(cpu_seconds)"
peak_kib="$(status_value VmHWM)"
quit_with_esc

mib() { awk -v k="$1" 'BEGIN { printf "%.2f MiB", k / 1024 }'; }
echo "world: $world$moved_start; $seconds s of play: $presses key presses, $clicks clicks," \
    "death screens seen at the 2-second checks: $deaths"
echo "RSS at start $(mib "$rss_start"), at end $(mib "$rss_end"), growth $(mib $((rss_end - rss_start)))"
echo "peak RSS (VmHWM): $(mib "$peak_kib")"
echo "CPU during play: $(awk -v a="$cpu_start" -v b="$cpu_end" -v s="$seconds" \
    'BEGIN { printf "%.2f s, %.2f%% of one core", b - a, 100 * (b - a) / s }')"
echo "CPU idle afterwards: $(awk -v a="$cpu_end" -v b="$cpu_idle_end" -v s="$idle_seconds" \
    'BEGIN { printf "%.3f s in %d s, %.2f%% of one core", b - a, s, 100 * (b - a) / s }')"
echo "exit status after Esc: $exit_status"
[ "$exit_status" -eq 0 ] || die "exit status $exit_status, not 0"
