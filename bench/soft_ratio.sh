#!/usr/bin/env bash
# One whole recalculation on the software 80-bit type against the x87 unit,
# in the same run: bench_core of both builds, alternately, on one core; the
# best CPU time of each. Target: soft / x87 <= 2.0.
#   bench/soft_ratio.sh [x87 bench_core] [soft bench_core] [rounds]
set -euo pipefail
x87=${1:-build/bench/bench_core}
soft=${2:-build-soft/bench/bench_core}
rounds=${3:-5}
cpu() {  # best CPU ns of BM_RecalculateTexts over one run
  taskset -c 0 "$1" --benchmark_filter='^BM_RecalculateTexts$' --benchmark_min_time=0.3 \
    --benchmark_format=csv 2> /dev/null | awk -F, '/BM_RecalculateTexts/ { print $4 }'
}
bx="" bs=""
for _ in $(seq "$rounds"); do
  tx=$(cpu "$x87"); ts=$(cpu "$soft")
  bx=$(awk -v b="$bx" -v t="$tx" 'BEGIN { print (b == "" || t < b) ? t : b }')
  bs=$(awk -v b="$bs" -v t="$ts" 'BEGIN { print (b == "" || t < b) ? t : b }')
done
awk -v x="$bx" -v s="$bs" 'BEGIN {
  printf "RecalculateTexts: x87 %.0f ns, soft %.0f ns (CPU, best of runs); soft / x87 = %.2fx (target <= 2.0)\n", x, s, s / x }'
