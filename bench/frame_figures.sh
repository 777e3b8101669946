#!/usr/bin/env bash
# The frame figures: frame_bench five times over in one session, each case's median and its
# slowest repetition against the median page copy of the same run (warm against warm, cold
# against cold), with the load average.
# Usage: bench/frame_figures.sh [FRAME_BENCH]   (build/release/bench/frame_bench by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${1:-$root/build/release/bench/frame_bench}"
[ -x "$bench" ] || { echo "no benchmark at $bench: build first" >&2; exit 1; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null |
    jq -r '.benchmarks[] | select(.run_type == "iteration" or .aggregate_name == "median") |
        [.run_name, (.aggregate_name // "run"), .real_time, .time_unit, (.error_message // "")] |
        @tsv' |
    awk -F'\t' '
        $2 == "run" { if (!($1 in slowest) || $3 > slowest[$1]) slowest[$1] = $3; next }
        { name[++n] = $1; time[n] = $3; unit[n] = $4; error[n] = $5 }
        $1 == "BM_pageCopyFloor" { warm = $3 }
        $1 == "BM_pageCopyCold" { cold = $3 }
        END {
            for (i = 1; i <= n; i++) {
                floor = name[i] ~ /Cold/ ? cold : warm
                printf "%-26s %10.2f %s  %5.2f x the %s page copy, slowest of five %5.2f x %s\n",
                    name[i], time[i], unit[i], time[i] / floor, name[i] ~ /Cold/ ? "cold" : "warm",
                    slowest[name[i]] / floor, error[i]
            }
        }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
