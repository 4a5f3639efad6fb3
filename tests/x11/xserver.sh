# Sourced by the X tests and the start-up benchmark: a scratch folder ($work),
# processes to end on exit (pids), start_xvfb, which starts Xvfb on a display
# nobody uses and sets $xdisplay, start_openbox DISPLAY, and start_x, which
# does both and exports DISPLAY.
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
  local n i
  xdisplay=""
  for n in $(seq 90 250); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb$n.log" 2>&1 &
    pids+=($!)
    for i in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && xdpyinfo -display ":$n" > /dev/null 2>&1 && break
      kill -0 "${pids[-1]}" 2>/dev/null || break
      sleep 0.05
    done
    if xdpyinfo -display ":$n" > /dev/null 2>&1; then
      xdisplay=":$n"
      return 0
    fi
  done
  echo "FAIL: no X server could be started" >&2
  return 1
}

start_openbox() {
  DISPLAY=$1 openbox --sm-disable > "$work/openbox${1#:}.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    DISPLAY=$1 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && return 0
    sleep 0.05
  done
  echo "FAIL: openbox did not come up on $1" >&2
  return 1
}

start_x() {
  start_xvfb
  export DISPLAY=$xdisplay
  start_openbox "$DISPLAY"
}
