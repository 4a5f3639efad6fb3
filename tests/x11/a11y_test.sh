#!/usr/bin/env bash
# The calculator as a screen reader meets it: the real executable on Xvfb with
# the accessibility bus, read through AT-SPI while xdotool types into it, at
# 1x and at the scale factors of scaling_test.sh. At each scale the names,
# values and focus events (a11y_read.py), then where AT-SPI puts the window
# and its controls against the screen (a11y_extents.py).
#   a11y_test.sh TRELVANA_EXECUTABLE [CASE...]   (all cases unless named)
set -uo pipefail
exe=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
ui_file="$here/../../app/ui/Unit1.ui"
failed=0
passed=0

# One case in a fresh X server and session: name, screen, dpi, Xft.dpi (""
# for none), QT_SCALE_FACTOR ("" for none), factor expected.
run_case() (
  name=$1 screen=$2 dpi=$3 xft=$4 scale=$5 factor=$6
  . "$here/xserver.sh"
  start_x "$screen" "$dpi" || exit 1
  start_session_bus || exit 1
  start_a11y_bus || exit 1
  [ -n "$xft" ] && echo "Xft.dpi: $xft" | xrdb -merge
  if [ -n "$scale" ]; then export QT_SCALE_FACTOR=$scale; fi
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  "$exe" > "$work/trelvana.log" 2>&1 &
  pids+=($!)
  win=$(wait_window "$title" 60 2>&1) || { echo "the window did not map: $win"; show_log "$work/trelvana.log"; exit 1; }
  # The window manager's frame, then a possible move: wait until it stops.
  geometry() { xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }
  last="" now=$(geometry)
  for _ in $(seq 50); do sleep 0.2; last=$now now=$(geometry); [ "$now" = "$last" ] && break; done
  activate "$win" || exit 1
  status=0
  /usr/bin/python3 "$here/a11y_read.py" || status=1
  # shellcheck disable=SC2086  # the four numbers of the client area
  /usr/bin/python3 "$here/a11y_extents.py" "$ui_file" "$factor" $now || status=1
  if [ "$status" != 0 ]; then
    echo "the program's output:"
    show_log "$work/trelvana.log" 2>&1
  fi
  exit "$status"
)

cases=(
  "1x|1024x768|96|||1"
  "1.25x-QT_SCALE_FACTOR|1280x1024|96||1.25|1.25"
  "2x-QT_SCALE_FACTOR|1280x1024|96||2|2"
  "1.25x-Xft.dpi-120|1280x1024|96|120||1.25"
  "1.25x-X-server-at-120-dpi|1280x1024|120|||1.25"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name screen dpi xft scale factor <<< "$c"
  [ $# -gt 0 ] && [[ " $* " != *" $name "* ]] && continue
  echo "== $name"
  if run_case "$name" "$screen" "$dpi" "$xft" "$scale" "$factor" 2>&1; then
    echo "ok: $name"; passed=$((passed + 1))
  else
    echo "FAIL: $name"; failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
