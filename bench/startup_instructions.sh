#!/usr/bin/env bash
# Instructions each program executes from its start to the request that maps
# its window (callgrind, Xvfb without a window manager). Unlike times on a
# busy machine, the count repeats to within a few tenths of a per cent, so it
# shows what a change to the start-up costs or saves.
#   bench/startup_instructions.sh PROGRAM...
# One line per program: "instructions program". With TRELVANA_CALLGRIND_KEEP=DIR
# the profiles are kept there for callgrind_annotate.
set -euo pipefail
. "$(dirname "$0")/../tests/x11/xserver.sh"
start_xvfb
for exe in "$@"; do
  out="$work/callgrind.$(basename "$exe").$RANDOM"
  # The dump before the first map request holds everything up to it.
  DISPLAY=$xdisplay valgrind --tool=callgrind --dump-before=xcb_map_window --callgrind-out-file="$out" \
    "$exe" > "$out.log" 2>&1 &
  app=$!
  deadline=$((SECONDS + 120))
  until grep -qs '^totals:' "$out.1"; do
    kill -0 "$app" 2>/dev/null || { echo "FAIL: $exe ended before mapping a window" >&2; cat "$out.log" >&2; exit 1; }
    [ $SECONDS -lt $deadline ] || { echo "FAIL: $exe mapped no window in 120 s" >&2; kill "$app"; exit 1; }
    sleep 0.2
  done
  kill "$app"; wait "$app" 2>/dev/null || true
  echo "$(awk '/^totals:/ {print $2}' "$out.1") $exe"
  [ -z "${TRELVANA_CALLGRIND_KEEP:-}" ] || { mkdir -p "$TRELVANA_CALLGRIND_KEEP"; cp "$out.1" "$TRELVANA_CALLGRIND_KEEP/$(basename "$exe").callgrind"; }
done
