#!/usr/bin/env bash
# Processor time of a window that waits, with a 1,000,000-character text in
# the focused field (the result field, whose text recalculates nothing), on
# Xvfb with openbox: per cent of one processor over 5 s, after the paste has
# settled. Target: under 5 %. Give the programs to compare; they run one
# after the other on the same server.
#   bench/idle_cpu.sh PROGRAM...     one line per program: "PERCENT program"
set -euo pipefail
. "$(dirname "$0")/../tests/x11/xserver.sh"
start_x
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
head -c 1000000 /dev/zero | tr '\0' 7 > "$work/text"
for exe in "$@"; do
  "$exe" > "$work/app.log" 2>&1 &
  app=$!
  pids+=("$app")
  win=$(wait_window "$title" 30)
  activate "$win"
  xclip -selection clipboard < "$work/text"
  xdotool key shift+Tab ctrl+a ctrl+v  # into the result field
  # Settled: a second with less than half a processor's time, and 5 s more
  # (the paste's layout comes in pieces).
  for _ in $(seq 60); do
    t=$(ticks "$app"); sleep 1
    [ $(($(ticks "$app") - t)) -lt $((hz / 2)) ] && break
  done
  sleep 5
  t=$(ticks "$app"); sleep 5; t=$(($(ticks "$app") - t))
  echo "$(awk -v t="$t" -v hz="$hz" 'BEGIN {printf "%.1f", 100 * t / hz / 5}') $exe"
  kill "$app"; wait "$app" 2>/dev/null || true
done
