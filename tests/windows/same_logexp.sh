#!/usr/bin/env bash
# The Windows build's logarithm (l) or exponential (e) against the Linux x87
# build's, bit for bit, on the arguments tests/tools/logexp_bits.cpp draws.
# Usage: same_logexp.sh LINUX_TOOL WINDOWS_TOOL COUNT SEED l|e
#   WINDOWS_TOOL runs through $TRELVANA_LAUNCHER (the emulator's words).
set -euo pipefail
linux=$1 windows=$2 count=$3 seed=$4 function=$5
read -r -a launcher <<< "${TRELVANA_LAUNCHER:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux" "$count" "$seed" | grep "^$function " > "$work/linux"
# The tool writes through the C library's text mode: CR LF on Windows.
"${launcher[@]}" "$windows" "$count" "$seed" | tr -d '\r' | grep "^$function " > "$work/windows"
lines=$(wc -l < "$work/linux")
if [ "$lines" -lt $((count / 2)) ]; then
  echo "FAIL: only $lines lines from the Linux tool"
  exit 1
fi
if cmp -s "$work/linux" "$work/windows"; then
  echo "ok: $lines results of '$function' bit for bit the same"
  exit 0
fi
differing=$(diff "$work/linux" "$work/windows" | grep -c '^<' || true)
echo "FAIL: $differing of $lines results of '$function' differ (argument bits, then Linux's and Windows' result bits):"
diff "$work/linux" "$work/windows" | head -20
exit 1
