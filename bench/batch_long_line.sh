#!/usr/bin/env bash
# trelvana-batch on 24 MB in one line beside 24 MB of ordinary lines (the
# time must stay linear in the input: target <= 3x), and its memory while it
# reads endless input without a newline (/dev/zero).
#   bench/batch_long_line.sh [path/to/trelvana-batch]
set -euo pipefail
batch=${1:-build/batch/trelvana-batch}
size=24000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk 'BEGIN {
  srand(20261216);
  for (i = 0; i < 800000; i++)
    printf "%d\t%.3g\tmm\t%.3g\tcm\tuH\n", 1 + int(rand() * 300), 3 + rand() * 57, 0.2 + rand() * 19.8;
}' | head -c "$size" > "$work/lines.tsv"
tr '\n' '\t' < "$work/lines.tsv" > "$work/line.tsv"
printf '\n' >> "$work/line.tsv"

best() {  # best of three wall-clock runs of "$@", in seconds
  local b=""
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N); "$@" > /dev/null 2>&1 || true; e=$(date +%s.%N)
    b=$(awk -v b="$b" -v t="$(awk -v s="$s" -v e="$e" 'BEGIN{print e-s}')" 'BEGIN{print (b=="" || t<b) ? t : b}')
  done
  echo "$b"
}

t_lines=$(best taskset -c 0 "$batch" --decimal-mark . "$work/lines.tsv")
t_line=$(best taskset -c 0 "$batch" --decimal-mark . "$work/line.tsv")
awk -v n="$(wc -l < "$work/lines.tsv")" -v a="$t_lines" -v b="$t_line" -v size="$size" 'BEGIN {
  printf "%d bytes as %d ordinary lines: %.3f s; as one line: %.3f s; one line / lines = %.2fx (target <= 3)\n",
         size, n, a, b, b / a;
}'

# Peak memory reading /dev/zero for two seconds, beside the same program
# waiting on an idle pipe.
mkfifo "$work/idle"
exec 3<>"$work/idle"  # held open, never written
"$batch" < "$work/idle" > /dev/null &
idle=$!
"$batch" < /dev/zero > /dev/null &
endless=$!
sleep 2
read_bytes=$(awk '/^rchar:/ {print $2}' /proc/$endless/io)
hwm_endless=$(awk '/^VmHWM:/ {print $2}' /proc/$endless/status)
hwm_idle=$(awk '/^VmHWM:/ {print $2}' /proc/$idle/status)
kill "$endless" "$idle" 2>/dev/null || true
wait "$endless" "$idle" 2>/dev/null || true
exec 3>&-
awk -v r="$read_bytes" -v e="$hwm_endless" -v i="$hwm_idle" 'BEGIN {
  printf "/dev/zero: %.1f GB read in 2 s, peak resident %d kB (idle on a pipe: %d kB, +%d kB)\n", r / 1e9, e, i, e - i;
}'
