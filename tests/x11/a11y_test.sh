#!/usr/bin/env bash
# The calculator as a screen reader meets it: the real executable on Xvfb with
# the accessibility bus, read through AT-SPI while xdotool types into it.
#   a11y_test.sh TRELVANA_EXECUTABLE
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)

. "$here/xserver.sh"
start_x
start_session_bus
start_a11y_bus

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$exe" > "$work/trelvana.log" 2>&1 &
app=$!
pids+=("$app")
if ! wait_window "$title" 60 > /dev/null; then
  echo "FAIL: the window did not map; the program's output:" >&2
  show_log "$work/trelvana.log"
  exit 1
fi
status=0
/usr/bin/python3 "$here/a11y_read.py" || status=$?
if [ "$status" != 0 ]; then
  echo "FAIL: the screen reader's checks (status $status); the program's output:" >&2
  show_log "$work/trelvana.log"
fi
exit "$status"
