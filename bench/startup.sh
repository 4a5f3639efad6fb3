#!/usr/bin/env bash
# Start-up time and peak memory of Trelvana beside a minimal Qt 6 Widgets
# window, in the same run, on two Xvfb screens: one bare, one with openbox.
#   time   = from starting the process to its window being mapped and
#            viewable (startup_probe waits on X events, with a time limit)
#   cpu    = processor time the process had used by then (shown beside the
#            time: it is less disturbed by other load on the machine)
#   memory = peak resident set (VmHWM) once the window has been up for 0.5 s
# Each round measures all four (program, screen) pairs, the programs' order
# swapped every round; medians of N rounds. With a second Trelvana executable
# (an earlier build, say), that one is measured in the same rounds as well.
#   bench/startup.sh STARTUP_PROBE TRELVANA MINIMAL_WINDOW [rounds [EARLIER_TRELVANA]]
set -euo pipefail
probe=$1
trelvana=$2
minimal=$3
runs=${4:-15}
earlier=${5:-}
. "$(dirname "$0")/../tests/x11/xserver.sh"
start_xvfb; bare=$xdisplay
start_xvfb; wm=$xdisplay
start_openbox "$wm"

measure() {  # display program title -> one line "microseconds cpu-microseconds kilobytes"
  DISPLAY=$1 "$probe" "$3" 500 30000 "$2"
}
for i in $(seq "$runs"); do
  for screen in bare wm; do
    d=${!screen}
    if [ $((i % 2)) = 1 ]; then
      measure "$d" "$minimal" 'Minimal window' >> "$work/minimal-$screen"
      measure "$d" "$trelvana" "$title" >> "$work/trelvana-$screen"
    else
      measure "$d" "$trelvana" "$title" >> "$work/trelvana-$screen"
      measure "$d" "$minimal" 'Minimal window' >> "$work/minimal-$screen"
    fi
    [ -z "$earlier" ] || measure "$d" "$earlier" "$title" >> "$work/earlier-$screen"
  done
done
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
for screen in bare wm; do
  label=$([ "$screen" = bare ] && echo "no window manager" || echo "openbox")
  echo "$label, medians of $runs:"
  for col in 1 2 3; do
    m=$(cut -d' ' -f$col "$work/minimal-$screen" | median)
    t=$(cut -d' ' -f$col "$work/trelvana-$screen" | median)
    e=$([ -z "$earlier" ] || cut -d' ' -f$col "$work/earlier-$screen" | median)
    awk -v m="$m" -v t="$t" -v e="$e" -v c="$col" 'BEGIN {
      split("start-up to mapped window|processor time until then|peak resident memory", what, "|");
      d = (c == 3) ? 1024 : 1000; u = (c == 3) ? "MB" : "ms";
      printf "  %-29s minimal %6.1f %s, Trelvana %6.1f %s, ratio %.3f%s\n", what[c] ":", m/d, u, t/d, u, t/m,
             (c == 2) ? "" : " (target <= 1.05)";
      if (e != "") printf "  %-29s                    earlier  %6.1f %s, ratio %.3f\n", "", e/d, u, e/m;
    }'
  done
done
