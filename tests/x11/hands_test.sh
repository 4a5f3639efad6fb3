#!/usr/bin/env bash
# The table of the hands (tests/data/hands.tsv) played on the window on a
# real X server with a window manager, where the lists are real popup
# windows and the boxes take the activation: the same rows as offscreen.
#   hands_test.sh TYPING_TEST
set -euo pipefail
. "$(dirname "$0")/xserver.sh"
start_x
export QT_QPA_PLATFORM=xcb
"$1" theHandsTable -maxwarnings 0 > "$work/out.txt" 2>&1 || {
  grep -v '^PASS' "$work/out.txt" | sed 's/^/    /' >&2
  echo "FAIL: the table of the hands on the X server (above)" >&2
  exit 1
}
grep '^Totals' "$work/out.txt"
