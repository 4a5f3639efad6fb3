#!/usr/bin/env bash
# trelvana-batch of the software-type builds against the x87 build, byte for
# byte, on the golden cases and on generated ones (realistic coils and edge
# inputs). Every build takes the same correctly rounded logarithm and
# exponential (ext80.h) and the same arithmetic, so every build must print
# the same bytes: any difference fails, and each differing case is listed
# (its input, both outputs).
# Usage: scripts/compare_builds.sh X87_BATCH SOFT_BATCH [ARM64_BATCH] [cases] [seed]
# ARM64_BATCH runs under qemu-aarch64 (set ARM64_CASES to limit its share).
set -euo pipefail
x87=$1 soft=$2 arm=${3:-} cases=${4:-200000} seed=${5:-20261216}
here=$(dirname "$0")
golden=${GOLDEN_DIR:-$here/../tests/data/golden}
[ -d "$golden" ] || golden=$here/../../shared/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

"$here/generate_cases.sh" "$cases" "$seed" > "$work/generated.tsv"

# One line per case: its MATH lines joined to its final line.
per_case() { awk '{ gsub(/\t/, " "); line = (line == "" ? $0 : line " | " $0) } !/^MATH/ { print line; line = "" }' "$1"; }

status=0
compare() {  # name mark file
  local name=$1 mark=$2 file=$3
  "$x87" --decimal-mark "$mark" "$file" > "$work/x87.out" 2> /dev/null || true
  "$soft" --decimal-mark "$mark" "$file" > "$work/soft.out" 2> /dev/null || true
  local n; n=$(wc -l < "$file")
  if cmp -s "$work/soft.out" "$work/x87.out"; then
    echo "$name: soft x86-64 and x87 identical on $n cases"
  else
    echo "$name: soft x86-64 and x87 DIFFER, the cases (input; x87 output; soft output):"
    list_cases "$work/x87.out" "$work/soft.out" "$file"
    status=1
  fi
  if [ -n "$arm" ]; then
    local armfile=$file
    if [ -n "${ARM64_CASES:-}" ]; then head -n "$ARM64_CASES" "$file" > "$work/arm.tsv"; armfile=$work/arm.tsv; fi
    "${qemu[@]}" "$arm" --decimal-mark "$mark" "$armfile" > "$work/arm.out" 2> /dev/null || true
    if [ "$armfile" = "$file" ]; then cp "$work/x87.out" "$work/x87arm.out"
    else "$x87" --decimal-mark "$mark" "$armfile" > "$work/x87arm.out" 2> /dev/null || true; fi
    local armn; armn=$(wc -l < "$armfile")
    if cmp -s "$work/arm.out" "$work/x87arm.out"; then
      echo "$name: arm64 (qemu) and x87 identical on $armn cases"
    else
      echo "$name: arm64 and x87 DIFFER, the cases (input; x87 output; arm64 output):"
      list_cases "$work/x87arm.out" "$work/arm.out" "$armfile"
      status=1
    fi
  fi
}

# The first 20 cases whose outputs ($1, $2; input $3) part, and their count.
list_cases() {
  per_case "$1" > "$work/a.case"
  per_case "$2" > "$work/b.case"
  paste -d $'\x1f' "$3" "$work/a.case" "$work/b.case" | awk -F'\x1f' '
    $2 != $3 { if (++n <= 20) printf "  case %d: %s\n    %s\n    %s\n", NR, $1, $2, $3 }
    END { printf "  %d of %d cases differ\n", n, NR }'
}

if [ -d "$golden" ]; then
  compare golden . "$golden/coils.tsv"
  compare golden-comma , "$golden/coils-comma.tsv"
fi
compare "generated(seed $seed)" . "$work/generated.tsv"
exit $status
