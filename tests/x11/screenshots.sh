#!/usr/bin/env bash
# Screenshots of the whole screen with the window up, on a fixed Xvfb screen
# (1024 x 768 x 24), once without a window manager and once with openbox.
# The caret blinks, so each case is captured for a while and every distinct
# picture is kept: DIR/nowm-N.png and DIR/wm-N.png.
#   screenshots.sh TRELVANA_EXECUTABLE DIR
set -euo pipefail
exe=$1
out=$2
mkdir -p "$out"
rm -f "$out"/nowm-*.png "$out"/wm-*.png
. "$(dirname "$0")/xserver.sh"

for mode in nowm wm; do
  start_xvfb
  [ "$mode" = wm ] && start_openbox "$xdisplay"
  DISPLAY=$xdisplay "$exe" > "$work/app-$mode.log" 2>&1 &
  app=$!
  deadline=$((SECONDS + 30))
  until DISPLAY=$xdisplay xdotool search --onlyvisible --name '^Proracun induktivnosti$' > /dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || { echo "FAIL: no window ($mode)" >&2; cat "$work/app-$mode.log" >&2; exit 1; }
    sleep 0.05
  done
  sleep 0.5  # the first paint, and the window manager's frame
  # Two and a half blink periods, every 0.1 s: both states of the caret.
  for i in $(seq -w 1 25); do
    DISPLAY=$xdisplay import -window root "$work/$mode-frame$i.png"
    sleep 0.1
  done
  kill "$app"; wait "$app" 2> /dev/null || true
  n=0
  declare -A seen=()
  for f in "$work/$mode"-frame*.png; do
    sig=$(identify -format '%#' "$f")
    [ -n "${seen[$sig]:-}" ] && continue
    seen[$sig]=1
    n=$((n + 1))
    cp "$f" "$out/$mode-$n.png"
  done
  unset seen
  echo "$mode: $n distinct picture(s)"
done
