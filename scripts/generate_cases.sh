#!/usr/bin/env bash
# Generated coils in trelvana-batch's input format, the same cases for the same
# count and seed: 70 % coils as people type them, 30 % edges: D equal or next
# to l, turns that send the power outside its window (the exponential), flat
# coils (the logarithm), negatives, huge and tiny exponents, zeros.
# Usage: scripts/generate_cases.sh COUNT SEED   (REALISTIC_SHARE changes the 0.7)
set -euo pipefail
n=$1 seed=$2
awk -v n="$n" -v seed="$seed" -v share="${REALISTIC_SHARE:-0.7}" 'BEGIN {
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
}'
