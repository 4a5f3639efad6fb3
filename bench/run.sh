#!/usr/bin/env bash
# Builds the benchmarks in Release and prints each conversion's time beside the
# C library's in the same run, as medians of 15 repetitions in random order
# (the machine's speed drifts; interleaving spreads the drift over all), with
# the ratios the targets are stated in; then the batch tool's throughput, the
# window's keystroke cost, and its start-up time and memory.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTRELVANA_BENCH=ON -DTRELVANA_GUI=ON -DBUILD_TESTING=OFF > /dev/null
cmake --build build-bench -j "$(nproc)" > /dev/null
taskset -c 0 build-bench/bench/bench_core --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | awk -F, '
  /_median"/ { name = $1; gsub(/"|_median/, "", name); t[name] = $3 }
  END {
    printf "%-22s %9s\n", "benchmark (median)", "ns";
    for (n in t) printf "%-22s %9.1f\n", n, t[n];
    printf "\nNumberToText     / snprintf(%%.15Lg) = %.2f  (target <= 0.20)\n", t["BM_NumberToText"] / t["BM_Snprintf15Lg"];
    printf "NumberFromText   / strtold          = %.2f  (target <= 0.30)\n", t["BM_NumberFromText"] / t["BM_Strtold"];
    printf "RecalculateTexts / snprintf(%%.15Lg) = %.2f  (target <= 1.00)\n", t["BM_RecalculateTexts"] / t["BM_Snprintf15Lg"];
    printf "  the same, caller with FTZ and DAZ  = %.2f\n", t["BM_RecalculateTextsFtzDazCaller"] / t["BM_Snprintf15Lg"];
  }'
echo
bench/batch_throughput.sh build-bench/batch/trelvana-batch 2000000
echo
bench/batch_long_line.sh build-bench/batch/trelvana-batch

echo
echo "== one keystroke in the window (offscreen platform), medians of five repetitions"
XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)} taskset -c 0 build-bench/bench/bench_keystroke \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "median"
echo "(BM_KeystrokeInTurns is two keystrokes: a digit typed and deleted; target <= 20 us per keystroke)"
echo
echo "== start-up and memory beside a minimal Qt window (Xvfb + openbox)"
bench/startup.sh build-bench/app/Trelvana build-bench/bench/minimal_window 15
