# Sourced by the X tests and the start-up benchmark: a scratch folder ($work),
# processes to end on exit (pids), and start_x, which starts Xvfb on a display
# nobody uses and openbox on it, and exports DISPLAY:
#   start_x [WIDTHxHEIGHT [DPI]]   (1024x768 at 96 dpi unless told; Xvfb's own
#   default of 100 dpi would scale the window)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C
mkdir -m 700 "$XDG_RUNTIME_DIR"

start_x() {
  local size=${1:-1024x768} dpi=${2:-96} n=""
  # Xvfb picks a free display number itself and writes it to fd 3: no race
  # with other X servers started at the same moment.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    n=$(head -n1 "$work/display" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$n" ] && xdpyinfo -display ":$n" > /dev/null 2>&1 || { echo "FAIL: no X server could be started" >&2; return 1; }
  export DISPLAY=":$n"
  # Now and then openbox cannot open a display that xdpyinfo has just
  # opened: try it again rather than run without a window manager.
  local try
  for try in 1 2 3 4 5; do
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.05
    done
    sleep 0.2
    kill -0 "${pids[-1]}" 2>/dev/null && return 0
  done
  echo "FAIL: openbox did not start" >&2
  cat "$work/openbox.log" >&2
  return 1
}
