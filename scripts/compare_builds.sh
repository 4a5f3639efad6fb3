#!/usr/bin/env bash
# trelvana-batch of the software-type builds against the x87 build, byte for
# byte, on the golden cases and on generated ones (realistic coils and edge
# inputs). Rules:
#   - the soft build and the arm64 build print the same bytes (required);
#   - the soft build with the platform's logl/expl prints the x87 build's
#     bytes (required): the arithmetic itself is the same;
#   - the soft build may differ from the x87 build only where the last bit of
#     a logarithm or an exponential decides a digit: such cases are listed
#     with that reason and counted, never hidden.
# Usage: scripts/compare_builds.sh X87_BATCH SOFT_BATCH PLATFORM_LOGEXP_BATCH [ARM64_BATCH] [cases] [seed]
# ARM64_BATCH runs under qemu-aarch64 (set ARM64_CASES to limit its share).
set -euo pipefail
x87=$1 soft=$2 plat=$3 arm=${4:-} cases=${5:-200000} seed=${6:-20261216}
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
  "$plat" --decimal-mark "$mark" "$file" > "$work/plat.out" 2> /dev/null || true
  local n; n=$(wc -l < "$file")
  if ! cmp -s "$work/plat.out" "$work/x87.out"; then
    echo "$name: the soft build with the platform's logl/expl differs from the x87 build: an arithmetic fault"
    diff "$work/plat.out" "$work/x87.out" | head -20
    status=1
  fi
  if [ -n "$arm" ]; then
    local armfile=$file
    if [ -n "${ARM64_CASES:-}" ]; then head -n "$ARM64_CASES" "$file" > "$work/arm.tsv"; armfile=$work/arm.tsv; fi
    "${qemu[@]}" "$arm" --decimal-mark "$mark" "$armfile" > "$work/arm.out" 2> /dev/null || true
    local armn; armn=$(wc -l < "$armfile")
    if [ "$armfile" = "$file" ]; then cp "$work/soft.out" "$work/softarm.out"
    else "$soft" --decimal-mark "$mark" "$armfile" > "$work/softarm.out" 2> /dev/null || true; fi
    if cmp -s "$work/arm.out" "$work/softarm.out"; then
      echo "$name: arm64 (qemu) and soft x86-64 identical on $armn cases"
    else
      echo "$name: arm64 and soft x86-64 DIFFER"; diff "$work/arm.out" "$work/softarm.out" | head -20; status=1
    fi
  fi
  per_case "$work/x87.out" > "$work/x87.case"
  per_case "$work/soft.out" > "$work/soft.case"
  local differing
  differing=$(paste -d $'\x1f' "$file" "$work/x87.case" "$work/soft.case" | awk -F'\x1f' '{
      if ($2 != $3) { n++; printf "  case %d: %s\n    x87:  %s\n    soft: %s\n    why:  the last bit of a logarithm or exponential (the build with the platform logl/expl prints the x87 digits)\n", NR, $1, $2, $3 > "/dev/stderr" }
    } END { print n + 0 }')
  echo "$name: $n cases, $differing differ between the soft and the x87 build (byte-for-byte otherwise)"
}

if [ -d "$golden" ]; then
  compare golden . "$golden/coils.tsv"
  compare golden-comma , "$golden/coils-comma.tsv"
fi
compare "generated(seed $seed)" . "$work/generated.tsv"
exit $status
