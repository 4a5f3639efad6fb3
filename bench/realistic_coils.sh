#!/usr/bin/env bash
# A table of realistic coils in trelvana-batch's input format, the same for
# the same count: turns 1..300 (a quarter with a fraction), diameters
# 3..60 mm, lengths 2..200 mm, in the units people type; a fixed seed.
#   bench/realistic_coils.sh CASES > coils.tsv
set -euo pipefail
awk -v n="$1" 'BEGIN {
  srand(20261216); split("mm cm m", lu, " "); split("nH uH mH H", ru, " ");
  for (i = 0; i < n; i++) {
    t = int(1 + rand() * 300); if (rand() < 0.25) t = t + 0.5;
    d = 3 + rand() * 57; l = 2 + rand() * 198;
    du = lu[1 + int(rand() * 2)]; lun = lu[1 + int(rand() * 2)];
    if (du == "cm") d = d / 10; if (lun == "cm") l = l / 10;
    printf "%s\t%.3g\t%s\t%.3g\t%s\t%s\n", t, d, du, l, lun, ru[1 + int(rand() * 4)];
  }
}'
