#!/usr/bin/env bash
# The window at several scale factors on a real X server with a window
# manager: the frame's top-left corner at 290,126 screen pixels, the client
# area grown by the factor, the whole frame inside the screen (moved there
# when it would not fit). The factor comes from QT_SCALE_FACTOR, from the
# Xft.dpi resource, or from the X server's own resolution alone.
# Screenshots of each case are kept.
#   scaling_test.sh TRELVANA_EXECUTABLE ARTIFACT_DIR
set -uo pipefail
exe=$1
artifacts=$2
mkdir -p "$artifacts"
here=$(cd "$(dirname "$0")" && pwd)
failed=0
passed=0

# One case in a fresh X server: name, screen, dpi, Xft.dpi ("" for none),
# QT_SCALE_FACTOR ("" for none), factor expected, whether the designed place fits.
run_case() (
  name=$1 screen=$2 dpi=$3 xft=$4 scale=$5 factor=$6 fits=$7
  . "$here/xserver.sh"
  start_x "$screen" "$dpi" || exit 1
  sleep 0.3
  [ -n "$xft" ] && echo "Xft.dpi: $xft" | xrdb -merge
  if [ -n "$scale" ]; then export QT_SCALE_FACTOR=$scale; fi
  "$exe" > "$work/trelvana.log" 2>&1 &
  app=$!
  pids+=("$app")
  win=$(wait_window "$title" 30 2>&1) || { echo "the window did not map: $win"; cat "$work/trelvana.log"; exit 1; }
  # The window manager's frame, then a possible move back inside: wait until
  # the frame is known and the window has stopped moving.
  for _ in $(seq 200); do xprop -id "$win" _NET_FRAME_EXTENTS | grep -q = && break; sleep 0.05; done
  geometry() { xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'; }
  last="" now=$(geometry)
  for _ in $(seq 50); do sleep 0.2; last=$now now=$(geometry); [ "$now" = "$last" ] && break; done
  read -r x y w h <<< "$now"
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS)
  [[ "$extents" == *=* ]] || { echo "no frame from the window manager: $extents; $(xprop -id "$win" WM_NAME _NET_WM_STATE WM_STATE | tr "\n" " ") openbox log: $(tr "\n" " " < "$work/openbox${DISPLAY#:}.log")"; exit 1; }
  read -r left right top bottom < <(cut -d= -f2 <<< "$extents" | tr -d ",")
  read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
  fx=$((x - left)) fy=$((y - top)) fw=$((w + left + right)) fh=$((h + top + bottom))
  import -window "$win" "$artifacts/trelvana-scale-$name.png" 2>/dev/null
  problems=()
  want_w=$(awk -v f="$factor" 'BEGIN {printf "%d", 283 * f + 0.5}')
  want_h=$(awk -v f="$factor" 'BEGIN {printf "%d", 409 * f + 0.5}')
  [ "$w" = "$want_w" ] && [ "$h" = "$want_h" ] || problems+=("client area ${w}x${h}, want ${want_w}x${want_h}")
  if [ "$fits" = yes ]; then
    [ "$fx" = 290 ] && [ "$fy" = 126 ] || problems+=("frame at $fx,$fy, want 290,126")
  fi
  [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$sw" ] && [ $((fy + fh)) -le "$sh" ] \
    || problems+=("frame ${fw}x${fh} at $fx,$fy is not inside the ${sw}x${sh} screen")
  kill "$app" 2>/dev/null
  if [ ${#problems[@]} -gt 0 ]; then echo "${problems[*]}"; exit 1; fi
  echo "frame ${fw}x${fh} at $fx,$fy, client ${w}x${h}"
)

cases=(
  "1x|1024x768|96|||1|yes"
  "1.25x-QT_SCALE_FACTOR|1280x1024|96||1.25|1.25|yes"
  "1.25x-Xft.dpi-120|1280x1024|96|120||1.25|yes"
  "1.25x-X-server-at-120-dpi|1280x1024|120|||1.25|yes"
  "2x-QT_SCALE_FACTOR|1280x1024|96||2|2|yes"
  "2x-on-a-low-screen|1280x900|96||2|2|no"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name screen dpi xft scale factor fits <<< "$c"
  if out=$(run_case "$name" "$screen" "$dpi" "$xft" "$scale" "$factor" "$fits" 2>&1); then
    echo "ok: $name: $out"; passed=$((passed + 1))
  else
    echo "FAIL: $name: $out"; failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
