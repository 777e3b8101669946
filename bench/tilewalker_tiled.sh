#!/usr/bin/env bash
# Times tilewalker-tiled's export and import of the shipped world, each beside Tiled's own
# load and save of the same map in the same run (tiled --export-map, headless). Goals: each
# under 1 s, and faster than Tiled. Needs hyperfine and tiled (both Debian packages).
# Usage: bench/tilewalker_tiled.sh [TOOL]   (build/release/tools/tiled/tilewalker-tiled by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="$(realpath "${1:-$root/build/release/tools/tiled/tilewalker-tiled}")"
[ -x "$tool" ] || { echo "no program at $tool: build first (scripts/test)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$tool" export "$root/data" "$work/world.tmx"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine --warmup 2 --runs 10 \
    -n export "$tool export '$root/data' '$work/out.tmx'" \
    -n import "$tool import '$work/world.tmx' '$work/back'" \
    -n "tiled tmx to tmx" "tiled --export-map tmx '$work/world.tmx' '$work/tiled.tmx'" \
    -n "tiled tmx to json" "tiled --export-map json '$work/world.tmx' '$work/tiled.json'"
cmp -s "$root/data/map.txt" "$work/back/map.txt" || { echo "import changed map.txt" >&2; exit 1; }
