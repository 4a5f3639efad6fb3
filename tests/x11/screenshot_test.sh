#!/usr/bin/env bash
# The window looks exactly as in the reference screenshots, pixel for pixel,
# without and with a window manager, and gives the window manager the same
# hints. After an intended change of the window's looks, take new references:
#   tests/x11/screenshots.sh build/app/Trelvana tests/x11/reference
#   screenshot_test.sh TRELVANA_EXECUTABLE REFERENCE_DIR ARTIFACT_DIR
set -euo pipefail
exe=$1
ref=$2
out=$3
"$(dirname "$0")/screenshots.sh" "$exe" "$out"
failed=0
for mode in nowm wm; do
  # The caret blinks: every picture taken must be one of the references and
  # every reference must have been seen.
  for a in "$out/$mode"-*.png; do
    best=""
    for b in "$ref/$mode"-*.png; do
      ae=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
      [ -z "$best" ] || [ "${ae%% *}" -lt "${best%% *}" ] 2>/dev/null && best="$ae $(basename "$b")"
    done
    if [ "${best%% *}" = 0 ]; then
      echo "ok: $mode $(basename "$a") = ${best#* }"
    else
      echo "FAIL: $mode $(basename "$a") differs from every reference (nearest: ${best#* }, ${best%% *} pixels differ)"
      failed=1
    fi
  done
  for b in "$ref/$mode"-*.png; do
    seen=0
    for a in "$out/$mode"-*.png; do
      [ "$(compare -metric AE "$a" "$b" null: 2>&1 || true)" = 0 ] && seen=1
    done
    [ $seen = 1 ] || { echo "FAIL: $mode reference $(basename "$b") never seen"; failed=1; }
  done
  if diff -u "$ref/$mode-hints.txt" "$out/$mode-hints.txt"; then
    echo "ok: $mode window manager hints as in the reference"
  else
    echo "FAIL: $mode window manager hints differ"; failed=1
  fi
done
exit $failed
