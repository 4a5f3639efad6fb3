#!/usr/bin/env bash
# Cases per second of trelvana-batch on a table of realistic coils, on one
# core, beside `wc -l` reading the same file in the same run.
#   bench/batch_throughput.sh [path/to/trelvana-batch] [cases]
set -euo pipefail
batch=${1:-build/batch/trelvana-batch}
cases=${2:-2000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Turns 1..300 (a quarter with a fraction), diameters 3..60 mm, lengths 2..200 mm,
# in the units people type; a fixed seed keeps the table the same each run.
awk -v n="$cases" 'BEGIN {
  srand(20261216); split("mm cm m", lu, " "); split("nH uH mH H", ru, " ");
  for (i = 0; i < n; i++) {
    t = int(1 + rand() * 300); if (rand() < 0.25) t = t + 0.5;
    d = 3 + rand() * 57; l = 2 + rand() * 198;
    du = lu[1 + int(rand() * 2)]; lun = lu[1 + int(rand() * 2)];
    if (du == "cm") d = d / 10; if (lun == "cm") l = l / 10;
    printf "%s\t%.3g\t%s\t%.3g\t%s\t%s\n", t, d, du, l, lun, ru[1 + int(rand() * 4)];
  }
}' > "$work/coils.tsv"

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
