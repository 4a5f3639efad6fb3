#!/usr/bin/env bash
# Cases per second of trelvana-batch on a table of realistic coils, on one
# core, beside `wc -l` reading the same file in the same run.
#   bench/batch_throughput.sh [path/to/trelvana-batch] [cases]
set -euo pipefail
batch=${1:-build/batch/trelvana-batch}
cases=${2:-2000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$(dirname "$0")/realistic_coils.sh" "$cases" > "$work/coils.tsv"

best() {  # best of three wall-clock runs of "$@", in seconds
  local b=""
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N)
    b=$(awk -v b="$b" -v t="$(awk -v s="$s" -v e="$e" 'BEGIN{print e-s}')" 'BEGIN{print (b=="" || t<b) ? t : b}')
  done
  echo "$b"
}

# CPU time (user + system) as well: on a shared machine the wall clock also
# counts the time other processes hold the core.
best_cpu() {
  local b="" t
  for _ in 1 2 3; do
    t=$( { TIMEFORMAT='%U %S'; time "$@" > /dev/null; } 2>&1 | awk '{ print $1 + $2 }')
    b=$(awk -v b="$b" -v t="$t" 'BEGIN{print (b=="" || t<b) ? t : b}')
  done
  echo "$b"
}

t_batch=$(best taskset -c 0 "$batch" --decimal-mark . "$work/coils.tsv")
c_batch=$(best_cpu taskset -c 0 "$batch" --decimal-mark . "$work/coils.tsv")
t_wc=$(best taskset -c 0 wc -l "$work/coils.tsv")
awk -v n="$cases" -v tb="$t_batch" -v tw="$t_wc" -v cb="$c_batch" 'BEGIN {
  printf "trelvana-batch: %d cases in %.3f s = %.2f million cases/s (target >= 1)\n", n, tb, n / tb / 1e6;
  printf "  CPU time: %.3f s = %.2f million cases/s per CPU second\n", cb, n / cb / 1e6;
  printf "wc -l on the same file: %.3f s; batch / wc = %.1fx\n", tw, tb / tw;
}'
