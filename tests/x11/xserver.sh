# Sourced by the X tests and the start-up benchmark: a scratch folder ($work),
# processes to end on exit (pids), and the X servers:
#   start_xvfb [WIDTHxHEIGHT [DPI]]  Xvfb on a display nobody uses; sets $xdisplay
#                                    (1024x768 at 96 dpi unless told; Xvfb's own
#                                    default of 100 dpi would scale the window)
#   start_openbox DISPLAY            openbox on that display
#   start_x [WIDTHxHEIGHT [DPI]]     both, and exports DISPLAY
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

start_xvfb() {
  local size=${1:-1024x768} dpi=${2:-96} n="" fd
  xdisplay=""
  fd="$work/display.$RANDOM"
  # Xvfb picks a free display number itself and writes it to fd 3: no race
  # with other X servers started at the same moment.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp 3> "$fd" > "$fd.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    n=$(head -n1 "$fd" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$n" ] && xdpyinfo -display ":$n" > /dev/null 2>&1 || { echo "FAIL: no X server could be started" >&2; return 1; }
  xdisplay=":$n"
}

start_openbox() {
  # Now and then openbox cannot open a display that xdpyinfo has just
  # opened: try it again rather than run without a window manager.
  local try log="$work/openbox${1#:}.log"
  for try in 1 2 3 4 5; do
    DISPLAY=$1 openbox --sm-disable > "$log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
      DISPLAY=$1 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.05
    done
    sleep 0.2
    kill -0 "${pids[-1]}" 2>/dev/null && return 0
  done
  echo "FAIL: openbox did not start on $1" >&2
  cat "$log" >&2
  return 1
}

start_x() {
  start_xvfb "$@"
  export DISPLAY=$xdisplay
  start_openbox "$DISPLAY"
}
