#!/usr/bin/env bash
# What a flood of diagnostics costs: trelvana-batch on a table whose every line
# names a unit text that is no unit (one diagnostic each), beside the same
# table in units that are units, in the same run on one core; standard error
# to a file, as a log would be kept. Target: at most 2x.
#   bench/batch_warnings.sh [path/to/trelvana-batch] [cases] [rounds]
set -euo pipefail
batch=${1:-build/batch/trelvana-batch}
cases=${2:-500000}
rounds=${3:-5}
[ -x "$batch" ] || { echo "no executable $batch" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same coils twice: in mm, and in MM (no unit: counted as m, named).
awk -v n="$cases" -v w="$work" 'BEGIN {
  srand(20261216); split("nH uH mH H", ru, " ");
  for (i = 0; i < n; i++) {
    t = int(1 + rand() * 300); d = 3 + rand() * 57; l = 2 + rand() * 198; r = ru[1 + int(rand() * 4)];
    printf "%s\t%.3g\tmm\t%.3g\tmm\t%s\n", t, d, l, r > (w "/quiet.tsv");
    printf "%s\t%.3g\tMM\t%.3g\tmm\t%s\n", t, d, l, r > (w "/loud.tsv");
  }
}'

cpu() {  # CPU seconds (user + system) of one run of "$@"
  { TIMEFORMAT='%U %S'; time "$@" > /dev/null 2> "$work/err"; } 2>&1 | awk '{ print $1 + $2 }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

bq="" bl=""
for _ in $(seq "$rounds"); do  # alternated: both meet the same load
  bq=$(min "$bq" "$(cpu taskset -c 0 "$batch" --decimal-mark . "$work/quiet.tsv")")
  bl=$(min "$bl" "$(cpu taskset -c 0 "$batch" --decimal-mark . "$work/loud.tsv")")
done
lines=$(wc -l < "$work/err")
awk -v q="$bq" -v l="$bl" -v n="$cases" -v e="$lines" 'BEGIN {
  printf "%d cases, best CPU time of each: without diagnostics %.3f s, with %d diagnostics %.3f s: %.2fx (target <= 2)\n",
         n, q, e, l, l / q;
  exit !(l / q <= 2.0) }'
