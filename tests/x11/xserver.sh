# Sourced by the X tests and the start-up benchmark: a scratch folder ($work),
# processes to end on exit (pids), the window's title ($title, read from the
# design), and the servers:
#   start_xvfb [WIDTHxHEIGHT [DPI]]  Xvfb on a display nobody uses; sets $xdisplay
#                                    (1024x768 at 96 dpi unless told; Xvfb's own
#                                    default of 100 dpi would scale the window)
#   start_openbox DISPLAY            openbox on that display
#   start_x [WIDTHxHEIGHT [DPI]]     both, and exports DISPLAY
#   start_session_bus                a D-Bus session bus; exports its address
#   start_a11y_bus                   the accessibility bus on the session bus
#   wait_window TITLE [SECONDS]      the first visible window of that exact
#                                    title, on $DISPLAY (default 30 s; window.sh)
#   activate WINDOW                  makes the window manager activate it (keys
#                                    go to the active window)
#   unused_display                   a display number no server answers on
# Every one of them says on standard error what failed and why, and returns
# non-zero. Under set -e any other failing command is named with its line
# before the script ends, so no test ends without a word.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
if [[ $- == *e* ]]; then
  set -E
  trap 'echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: \"$BASH_COMMAND\" ended with status $?" >&2' ERR
fi
unset DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The window's title: the design's, read where it is written.
. "$(dirname "${BASH_SOURCE[0]}")/window.sh"
title=$(design_title "$(dirname "${BASH_SOURCE[0]}")/../../app/ui/Unit1.ui") || exit 1

# The tail of a log, indented, for a failure message.
show_log() { [ -s "$1" ] && sed 's/^/    /' "$1" | tail -n 20 >&2; return 0; }

start_xvfb() {
  local size=${1:-1024x768} dpi=${2:-96} n="" fd log xvfb
  xdisplay=""
  fd="$work/display.$RANDOM"
  log="$fd.log"
  : > "$fd"  # exists before Xvfb opens it: reading it early finds it empty
  # Xvfb picks a free display number itself, trying each until it can listen
  # on both the socket file and the abstract socket, and writes it to fd 3
  # once it accepts connections: no race with other X servers, also those of
  # another file system root that share the network namespace.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp 3> "$fd" > "$log" 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 400); do
    n=$(head -n1 "$fd" 2>/dev/null || true)
    [ -n "$n" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$n" ]; then
    if kill -0 "$xvfb" 2>/dev/null; then
      echo "FAIL: Xvfb (pid $xvfb) gave no display number within 20 s; its output:" >&2
    else
      wait "$xvfb" 2>/dev/null && status=0 || status=$?
      echo "FAIL: Xvfb could not be started (exit status $status); its output:" >&2
    fi
    show_log "$log"
    return 1
  fi
  if ! xdpyinfo -display ":$n" > "$work/xdpyinfo.log" 2>&1; then
    echo "FAIL: Xvfb announced display :$n, but xdpyinfo cannot open it:" >&2
    show_log "$work/xdpyinfo.log"; show_log "$log"
    return 1
  fi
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
  echo "FAIL: openbox did not start on $1 in 5 tries; its output:" >&2
  show_log "$log"
  return 1
}

start_x() {
  start_xvfb "$@" || return 1
  export DISPLAY=$xdisplay
  start_openbox "$DISPLAY"
}

start_session_bus() {
  local out="$work/session-bus" address pid
  if ! dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
      3> "$out.address" 4> "$out.pid" > "$out.log" 2>&1; then
    echo "FAIL: the D-Bus session bus could not be started:" >&2
    show_log "$out.log"
    return 1
  fi
  address=$(head -n1 "$out.address" || true)
  pid=$(head -n1 "$out.pid" || true)
  [ -n "$pid" ] && pids+=("$pid")
  if [ -z "$address" ]; then
    echo "FAIL: the D-Bus session bus gave no address:" >&2
    show_log "$out.log"
    return 1
  fi
  export DBUS_SESSION_BUS_ADDRESS=$address
}

start_a11y_bus() {
  local log="$work/a11y-bus.log" launcher=/usr/libexec/at-spi-bus-launcher reply=""
  [ -x "$launcher" ] || { echo "FAIL: $launcher is missing (package at-spi2-core)" >&2; return 1; }
  "$launcher" --launch-immediately > "$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    reply=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress 2>> "$log" || true)
    [[ "$reply" == *unix:* ]] && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "FAIL: the accessibility bus did not come up (org.a11y.Bus.GetAddress: '${reply}'); the launcher's output:" >&2
  show_log "$log"
  return 1
}

activate() {
  # The window manager may still be handing the activation back from a box;
  # a loaded machine may take seconds for that.
  local end=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$end" ]; do
    xdotool windowactivate "$1" 2>/dev/null || true
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.05
  done
  echo "FAIL: the window manager did not activate window $1 within 30 s" >&2
  return 1
}

unused_display() {
  # No lock file, no socket file, no abstract socket (shared with every file
  # system root in this network namespace), and nobody answers.
  local n
  for n in $(seq 99 999); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    xdpyinfo -display ":$n" > /dev/null 2>&1 && continue
    echo "$n"; return 0
  done
  echo "FAIL: every display number from 99 to 999 is in use" >&2
  return 1
}
