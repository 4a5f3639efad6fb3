#!/usr/bin/env bash
# Screenshots of the whole screen with the window up, on a fixed Xvfb screen
# (1024 x 768 x 24), once without a window manager and once with openbox.
# The caret blinks, so each case is captured for a while and every distinct
# picture is kept: DIR/nowm-N.png and DIR/wm-N.png. The window's hints for
# the window manager go to DIR/nowm-hints.txt and DIR/wm-hints.txt.
#   screenshots.sh TRELVANA_EXECUTABLE DIR
set -euo pipefail
exe=$1
out=$2
mkdir -p "$out"
rm -f "$out"/nowm-*.png "$out"/wm-*.png "$out"/*-hints.txt
. "$(dirname "$0")/xserver.sh"

for mode in nowm wm; do
  start_xvfb
  if [ "$mode" = wm ]; then start_openbox "$xdisplay"; fi
  DISPLAY=$xdisplay "$exe" > "$work/app-$mode.log" 2>&1 &
  app=$!
  pids+=("$app")
  if ! win=$(DISPLAY=$xdisplay wait_window "$title" 30); then
    echo "FAIL: no window ($mode); the program's output:" >&2; show_log "$work/app-$mode.log"; exit 1
  fi
  sleep 0.5  # the first paint, and the window manager's frame
  # Two and a half blink periods, every 0.1 s: both states of the caret.
  for i in $(seq -w 1 25); do
    DISPLAY=$xdisplay import -window root "$work/$mode-frame$i.png"
    sleep 0.1
  done
  DISPLAY=$xdisplay xprop -id "$win" WM_NAME WM_CLASS WM_NORMAL_HINTS WM_HINTS WM_PROTOCOLS _MOTIF_WM_HINTS \
    _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_ALLOWED_ACTIONS _NET_FRAME_EXTENTS |
    grep -v 'window id # of group leader' > "$out/$mode-hints.txt"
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
