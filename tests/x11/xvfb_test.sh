#!/usr/bin/env bash
# The real Trelvana executable on a real X server (Xvfb) with a window manager
# (openbox), driven with xdotool as a person drives it:
#   the window maps with its title and a 283 x 409 client area; typing a letter
#   brings up the error box captioned "Trelvana", which Enter closes; Alt+F4
#   ends the process with status 0. A screenshot of the window is kept.
#   xvfb_test.sh TRELVANA_EXECUTABLE ARTIFACT_DIR
set -euo pipefail
exe=$1
artifacts=$2
mkdir -p "$artifacts"
# The first visible window whose name matches, waiting up to $2 seconds.
find_window() {
  local deadline=$((SECONDS + $2)) w
  while [ $SECONDS -lt $deadline ]; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}
# Keys go to the active window: make sure the window manager has made it so
# (it may still be handing the activation back from a box).
activate() {
  for _ in $(seq 100); do
    xdotool windowactivate "$1" 2>/dev/null || true
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
fail() {
  echo "FAIL: $*" >&2
  # Where a program that is still running stands, for whoever reads the log.
  if [ -n "${app:-}" ] && kill -0 "$app" 2>/dev/null; then
    echo "(the program is still running)" >&2
    gdb -p "$app" -batch -ex 'thread apply all bt' > "$work/backtrace.log" 2>&1 || true
  fi
  for f in "$work"/*.log; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
}
ok() { echo "ok: $*"; }

# A display of our own, with a window manager.
. "$(dirname "$0")/xserver.sh"
start_x

"$exe" > "$work/trelvana.log" 2>&1 &
app=$!

win=$(find_window '^Proracun induktivnosti$' 60) || fail "the window did not map"
ok "the window maps with the title 'Proracun induktivnosti'"
read -r width height < <(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
[ "$width" = 283 ] && [ "$height" = 409 ] || fail "client area ${width} x ${height}, want 283 x 409"
ok "client area 283 x 409"

sleep 0.3  # let the first paint land before the screenshot
import -window "$win" "$artifacts/trelvana-window.png" || fail "no screenshot"
ok "screenshot $artifacts/trelvana-window.png"

activate "$win" || fail "the window could not be activated"
xdotool type --delay 50 "10"
xdotool key Tab
xdotool type --delay 50 "1"
xdotool key Tab
xdotool type --delay 50 "1"
sleep 0.3
import -window "$win" "$artifacts/trelvana-result.png" || true

# A letter in the turns field: the error box, captioned with the application's title.
xdotool key shift+Tab shift+Tab
xdotool key End
xdotool type "a"
box=$(find_window '^Trelvana$' 10) || fail "no error box after typing a letter"
ok "typing a letter shows the box 'Trelvana'"
import -window "$box" "$artifacts/trelvana-error-box.png" || true
activate "$box" || fail "the box could not be activated"
xdotool key Return
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Trelvana$' > /dev/null 2>&1 || break
  sleep 0.05
done
! xdotool search --onlyvisible --name '^Trelvana$' > /dev/null 2>&1 || fail "Enter did not close the box"
ok "Enter closes the box"

activate "$win" || fail "the window could not be activated"
xdotool key alt+F4
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "Alt+F4 did not end the program"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "exit status $status, want 0"
ok "Alt+F4 ends the program with status 0"
echo "4 passed, 0 failed"
