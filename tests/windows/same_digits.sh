#!/usr/bin/env bash
# trelvana-batch.exe (under wine) against the Linux x87 build, byte for byte:
# standard output and exit status on the golden cases (point and comma),
# each read as a named file and from standard input, and on generated cases.
# The two builds take their logarithm and exponential from different C
# libraries (glibc, mingw-w64), so this is the proof that they agree.
# Usage: same_digits.sh LINUX_BATCH WINDOWS_BATCH GOLDEN_DIR CASES SEED
#   WINDOWS_BATCH runs through $TRELVANA_LAUNCHER (the emulator's words).
set -euo pipefail
linux=$1 windows=$2 golden=$3 cases=$4 seed=$5
here=$(cd "$(dirname "$0")" && pwd)
read -r -a launcher <<< "${TRELVANA_LAUNCHER:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/../../scripts/generate_cases.sh" "$cases" "$seed" > "$work/generated.tsv"
# Where the outputs part: the first differing line of each, with its input.
first_difference() {  # input linux.out windows.out
  cmp "$2" "$3" | head -1
  diff <(awk '{ gsub(/\t/, " ") } 1' "$2") <(awk '{ gsub(/\t/, " ") } 1' "$3") | head -6
}

status=0 compared=0
check() {  # name mark file
  local name=$1 mark=$2 file=$3 how
  for how in file stdin; do
    local ls=0 ws=0
    if [ "$how" = file ]; then
      "$linux" --decimal-mark "$mark" "$file" > "$work/linux.out" 2> "$work/linux.err" || ls=$?
      "${launcher[@]}" "$windows" --decimal-mark "$mark" "$file" > "$work/windows.out" 2> "$work/windows.err" || ws=$?
    else
      "$linux" --decimal-mark "$mark" < "$file" > "$work/linux.out" 2> "$work/linux.err" || ls=$?
      "${launcher[@]}" "$windows" --decimal-mark "$mark" < "$file" > "$work/windows.out" 2> "$work/windows.err" || ws=$?
    fi
    local lines; lines=$(wc -l < "$work/linux.out")
    if ! cmp -s "$work/linux.out" "$work/windows.out"; then
      echo "FAIL $name ($how): the Windows build's output differs from the Linux x87 build's"
      first_difference "$file" "$work/linux.out" "$work/windows.out"
      status=1
    elif [ "$ls" != "$ws" ]; then
      echo "FAIL $name ($how): exit status $ws on Windows, $ls on Linux"
      status=1
    elif [ "$lines" -lt 3000 ]; then
      echo "FAIL $name ($how): only $lines output lines: is the table there?"
      status=1
    else
      echo "ok   $name ($how): $lines output lines, byte for byte, status $ls"
      compared=$((compared + 1))
    fi
  done
}

check golden . "$golden/coils.tsv"
check golden-comma , "$golden/coils-comma.tsv"
check "generated ($cases, seed $seed)" . "$work/generated.tsv"
echo "$compared of 6 runs identical"
exit $status
