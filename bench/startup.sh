#!/usr/bin/env bash
# Start-up time and peak memory of Trelvana beside a minimal Qt 6 Widgets
# window, in the same run, on Xvfb with openbox:
#   time  = from starting the process to its window being mapped and visible
#           (xdotool polled every 2 ms; the first paint follows the map)
#   memory = peak resident set (VmHWM) once the window has been up for 0.5 s
# Medians of N runs each, alternating the two programs.
#   bench/startup.sh TRELVANA MINIMAL_WINDOW [runs]
# A window that does not appear within STARTUP_TIMEOUT seconds (30) ends the
# run with status 1.
set -euo pipefail
trelvana=$1
minimal=$2
runs=${3:-15}
timeout=${STARTUP_TIMEOUT:-30}  # seconds to wait for each window
. "$(dirname "$0")/../tests/x11/xserver.sh"
start_x

measure() {  # program title -> "milliseconds kilobytes"
  local start end pid hwm
  start=$(date +%s%N)
  "$1" > /dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "$2" > /dev/null 2>&1; do
    # A program that died or never shows its window must not hang the run.
    if ! kill -0 "$pid" 2> /dev/null || [ $(( $(date +%s%N) - start )) -gt $((timeout * 1000000000)) ]; then
      kill "$pid" 2> /dev/null || true
      echo "startup: no window '$2' from $1 within ${timeout} s" >&2
      exit 1
    fi
    sleep 0.002
  done
  end=$(date +%s%N)
  sleep 0.5
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2> /dev/null || true
  echo "$(( (end - start) / 1000 )) $hwm"
}

for i in $(seq "$runs"); do
  measure "$minimal" '^Minimal window$' >> "$work/minimal"
  measure "$trelvana" '^Proracun induktivnosti$' >> "$work/trelvana"
done
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
mt=$(cut -d' ' -f1 "$work/minimal" | median); mm=$(cut -d' ' -f2 "$work/minimal" | median)
tt=$(cut -d' ' -f1 "$work/trelvana" | median); tm=$(cut -d' ' -f2 "$work/trelvana" | median)
awk -v mt="$mt" -v mm="$mm" -v tt="$tt" -v tm="$tm" -v n="$runs" 'BEGIN {
  printf "start-up to visible window (median of %d): minimal %.1f ms, Trelvana %.1f ms, ratio %.2f (target <= 1.15)\n", n, mt/1000, tt/1000, tt/mt;
  printf "peak resident memory (median of %d):       minimal %.1f MB, Trelvana %.1f MB, ratio %.2f (target <= 1.10)\n", n, mm/1024, tm/1024, tm/mm;
}'
