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
  local n size=${1:-1024x768} dpi=${2:-96}
  for n in $(seq 90 250); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp > "$work/xvfb.log" 2>&1 &
    pids+=($!)
    local i
    for i in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && xdpyinfo -display ":$n" > /dev/null 2>&1 && break
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.05
    done
    if xdpyinfo -display ":$n" > /dev/null 2>&1; then
      export DISPLAY=":$n"
      break
    fi
  done
  [ -n "${DISPLAY:-}" ] || { echo "FAIL: no X server could be started" >&2; return 1; }
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
}
