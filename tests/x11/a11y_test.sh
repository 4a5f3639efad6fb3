#!/usr/bin/env bash
# The calculator as a screen reader meets it: the real executable on Xvfb with
# the accessibility bus, read through AT-SPI while xdotool types into it.
#   a11y_test.sh TRELVANA_EXECUTABLE
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/xserver.sh"
start_x

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
  bus=$!
  sleep 0.5
  "$1" > /dev/null 2>&1 &
  app=$!
  status=0
  /usr/bin/python3 "$2" || status=$?
  kill $app $bus 2>/dev/null || true
  exit $status
' a11y "$exe" "$here/a11y_read.py" 2> >(grep -v "Failed to set fd limit" >&2)
