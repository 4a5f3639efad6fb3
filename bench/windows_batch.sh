#!/usr/bin/env bash
# trelvana-batch.exe under wine against the Linux build, in one run: the same
# table of realistic coils, the two programs interleaved, best of five each,
# wall clock on one core; and each program's start on an empty input, which
# under wine includes starting the Windows process.
#   bench/windows_batch.sh [LINUX_BATCH] [WINDOWS_BATCH] [cases]
# WINEPREFIX: the prefix to run in (default: the windows preset's).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=${1:-$here/../build/batch/trelvana-batch}
windows=${2:-$here/../build-windows/batch/trelvana-batch.exe}
cases=${3:-1000000}
export WINEPREFIX=${WINEPREFIX:-$here/../build-windows/wineprefix} WINEDEBUG=-all
wine=(/usr/lib/wine/wine64)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/realistic_coils.sh" "$cases" > "$work/coils.tsv"
: > "$work/empty.tsv"

seconds() {  # wall clock of "$@", in seconds
  local s e
  s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { print e - s }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

"${wine[@]}" "$windows" --version > /dev/null  # the prefix's server started
lt="" wt="" ls="" ws=""
for _ in 1 2 3 4 5; do
  lt=$(min "$lt" "$(seconds taskset -c 0 "$linux" --decimal-mark . "$work/coils.tsv")")
  wt=$(min "$wt" "$(seconds taskset -c 0 "${wine[@]}" "$windows" --decimal-mark . "$work/coils.tsv")")
  ls=$(min "$ls" "$(seconds taskset -c 0 "$linux" "$work/empty.tsv")")
  ws=$(min "$ws" "$(seconds taskset -c 0 "${wine[@]}" "$windows" "$work/empty.tsv")")
done
cmp -s <("$linux" --decimal-mark . "$work/coils.tsv") <("${wine[@]}" "$windows" --decimal-mark . "$work/coils.tsv") \
  || { echo "the two builds' outputs differ: no comparison" >&2; exit 1; }
awk -v n="$cases" -v lt="$lt" -v wt="$wt" -v ls="$ls" -v ws="$ws" 'BEGIN {
  printf "%d cases, best of 5, interleaved, one core\n", n;
  printf "  Linux:           %.3f s = %.2f million cases/s; empty input %.3f s\n", lt, n / lt / 1e6, ls;
  printf "  Windows (wine):  %.3f s = %.2f million cases/s; empty input %.3f s\n", wt, n / wt / 1e6, ws;
  printf "  throughput Windows / Linux: %.2f; without the start: %.2f\n", lt / wt, (lt - ls) / (wt - ws);
}'
