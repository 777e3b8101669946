#!/usr/bin/env bash
# The frame figures: frame_bench five times over in one session, each case's median against the
# median page copy of the same run (warm against warm, cold against cold), with the load average.
# Usage: bench/frame_figures.sh [FRAME_BENCH]   (build/release/bench/frame_bench by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="${1:-$root/build/release/bench/frame_bench}"
[ -x "$bench" ] || { echo "no benchmark at $bench: build first" >&2; exit 1; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null |
    jq -r '.benchmarks[] | select(.aggregate_name == "median") |
        [.run_name, .real_time, .time_unit, (.error_message // "")] | @tsv' |
    awk -F'\t' '
        { name[NR] = $1; time[NR] = $2; unit[NR] = $3; error[NR] = $4 }
        $1 == "BM_pageCopyFloor" { warm = $2 }
        $1 == "BM_pageCopyCold" { cold = $2 }
        END {
            for (i = 1; i <= NR; i++) {
                floor = name[i] ~ /Cold/ ? cold : warm
                printf "%-26s %10.2f %s  %5.2f x the %s page copy %s\n", name[i], time[i], unit[i],
                    time[i] / floor, name[i] ~ /Cold/ ? "cold" : "warm", error[i]
            }
        }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
