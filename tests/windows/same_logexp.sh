#!/usr/bin/env bash
# The Windows build's logarithm and exponential against the Linux x87
# build's, bit for bit, on the arguments tests/tools/logexp_bits.cpp draws
# (lines "l ..." for the logarithm, "e ..." for the exponential).
# Usage: same_logexp.sh LINUX_TOOL WINDOWS_TOOL COUNT SEED
#   WINDOWS_TOOL runs through $TRELVANA_LAUNCHER (the emulator's words).
set -euo pipefail
linux=$1 windows=$2 count=$3 seed=$4
read -r -a launcher <<< "${TRELVANA_LAUNCHER:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux" "$count" "$seed" > "$work/linux"
# The tool writes through the C library's text mode: CR LF on Windows.
"${launcher[@]}" "$windows" "$count" "$seed" | tr -d '\r' > "$work/windows"
status=0
for function in l e; do
  name=$([ "$function" = l ] && echo logarithm || echo exponential)
  grep "^$function " "$work/linux" > "$work/linux.$function" || true
  grep "^$function " "$work/windows" > "$work/windows.$function" || true
  lines=$(wc -l < "$work/linux.$function")
  if [ "$lines" -lt $((count / 2)) ]; then
    echo "FAIL: only $lines lines of the $name from the Linux tool"
    status=1
  elif cmp -s "$work/linux.$function" "$work/windows.$function"; then
    echo "ok: $lines results of the $name bit for bit the same"
  else
    differing=$(diff "$work/linux.$function" "$work/windows.$function" | grep -c '^<' || true)
    echo "FAIL: $differing of $lines results of the $name differ (argument bits, then Linux's and Windows' result bits):"
    diff "$work/linux.$function" "$work/windows.$function" | head -20 || true
    status=1
  fi
done
exit $status
