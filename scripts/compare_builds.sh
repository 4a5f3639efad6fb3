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

# 70 % coils as people type them, 30 % edges: D equal or next to l, turns
# that send the power outside its window (the exponential), flat coils
# (the logarithm), negatives, huge and tiny exponents, zeros.
awk -v n="$cases" -v seed="$seed" -v share="${REALISTIC_SHARE:-0.7}" 'BEGIN {
  srand(seed); split("mm cm m", lu, " "); split("nH uH mH H", ru, " ");
  for (i = 0; i < n; i++) {
    du = lu[1 + int(rand() * 3)]; lun = lu[1 + int(rand() * 3)]; r = ru[1 + int(rand() * 4)];
    if (rand() < share) {
      t = int(1 + rand() * 3000); if (rand() < 0.25) t = t + 0.5;
      d = 0.5 + rand() * 200; l = 0.2 + rand() * 500;
      printf "%s\t%.4g\t%s\t%.4g\t%s\t%s\n", t, d, du, l, lun, r;
      continue;
    }
    k = int(rand() * 8);
    if (k == 0) { d = rand() * 100; printf "%d\t%.17g\tcm\t%.17g\tcm\t%s\n", 1 + int(rand() * 500), d, d, r }
    else if (k == 1) { d = 1 + rand() * 99; printf "%d\t%.17g\tcm\t%.17g\tcm\t%s\n", 1 + int(rand() * 500), d, d * (1 + (rand() < 0.5 ? 1e-15 : -1e-15)), r }
    else if (k == 2) { printf "%.6gE%d\t%.4g\tmm\t%.4g\tmm\t%s\n", 1 + rand() * 9, 38 + int(rand() * 120), 1 + rand() * 50, 1 + rand() * 50, r }
    else if (k == 3) { printf "%.6gE-%d\t%.4g\tmm\t%.4g\tmm\t%s\n", 1 + rand() * 9, 38 + int(rand() * 120), 1 + rand() * 50, 1 + rand() * 50, r }
    else if (k == 4) { printf "%d\t%.6g\tm\t%.6gE-%d\tm\t%s\n", 1 + int(rand() * 100), 1 + rand() * 9, 1 + rand() * 9, 1 + int(rand() * 300), r }
    else if (k == 5) { printf "%s%d\t%s%.5g\tcm\t%s%.5g\tcm\t%s\n", (rand() < 0.5 ? "-" : ""), 1 + int(rand() * 100), (rand() < 0.5 ? "-" : ""), rand() * 30, (rand() < 0.5 ? "-" : ""), rand() * 30, r }
    else if (k == 6) { printf "%d\t%.6gE%d\tm\t%.6gE%d\tm\t%s\n", 1 + int(rand() * 100), 1 + rand() * 9, int(rand() * 600) - 300, 1 + rand() * 9, int(rand() * 600) - 300, r }
    else { printf "%.15g\t%.15g\tmm\t%.15g\tmm\t%s\n", rand() * 1e4, rand() * 1e3, rand() * 1e3, r }
  }
}' > "$work/generated.tsv"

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
